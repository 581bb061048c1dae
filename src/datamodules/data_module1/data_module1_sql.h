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

// Read through a new direct connection each, not through SCL1.
inline constexpr const char* kZec = "SELECT RABBIT FROM TBLHOST";
inline constexpr const char* kPslPrekidaci = "select f.psl_pojedinacni, f.psl_pazar, f.psl_veresija from jq_fiskal f";
inline constexpr const char* kProblematicniRacuni =
    "select COUNT(*) as broj from mp_fisk_z z join tbldokumenti d on z.sifra_dokumenta = d.sifra_dokumenta "
    "where z.placeno = 'Y' and d.fiskalni = 1 and z.invoicenumber is null and z.datumdpo > current_date - 45 "
    "and Z.DATUMPRAVLJENJA <= DATEADD(-2 HOUR TO CURRENT_TIMESTAMP)";

}  // namespace data_module1_sql
