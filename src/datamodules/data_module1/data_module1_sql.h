#pragma once
// The statements of the local database module, line for line.
namespace data_module1_sql {

inline constexpr const char* kFiskal = "select * from JQ_FISKAL";
inline constexpr const char* kSystem = "select * from SYSTEM";
inline constexpr const char* kSystemMP = "select * from SYSTEM_MP";
inline constexpr const char* kHost = "select * from TBLHOST";
inline constexpr const char* kRadnik =
    "select first 1 R.* from TBLRADNICI R\r\n"
    "where (R.SIFRA_RADNIKA = :SR or :SR = -1)";
inline constexpr const char* kVremeBaze =
    "select\r\n"
    "current_timestamp as vreme from rdb$database";

}  // namespace data_module1_sql
