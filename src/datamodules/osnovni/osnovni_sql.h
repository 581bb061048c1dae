/*
 * Holds the texts of the basic module's statements on the local database. The first three each
 * read one row of a settings table, and the last two serve a sales batch.
 */
#pragma once
// The statements of the basic module, line for line.
namespace osnovni_sql {

inline constexpr const char* kVerzija =
    "SELECT FIRST 1 V.MALOPRODAJA, V.VELEPRODAJA, V.ZARADE,\r\n"
    "V.OSNOVNA_SREDSTVA, V.OTKUP, V.RESTORAN, V.ERV,\r\n"
    " V.OTKUP_ZITA, V.SERVIS, V.MP_UPDATE\r\n"
    "FROM VERZIJA V";

inline constexpr const char* kSystemMP =
    "select first 1 PREBACI_KONTROLNI_PAZAR\r\n"
    "from SYSTEM_MP";

inline constexpr const char* kJqFiskal =
    "select first 1 DEF_MP_MG\r\n"
    "from JQ_FISKAL";

inline constexpr const char* kTipPlacanja = "select * from tip_placanja";

// The join gives one row per JQ_OBRACUN line, so a receipt with three lines adds three amounts to
// the sum.
inline constexpr const char* kIznosGuidSlanja =
    "select sum(O.IZNOS) as iznos\r\n"
    "from MP_FISK_Z Z\r\n"
    "join JQ_OBRACUN O on Z.IDZ = O.IDZG\r\n"
    "where Z.GUID_SLANJA = :GUID";

inline constexpr const char* kNoviGuid = "EXECUTE PROCEDURE FUN_NOVI_GUID";

}  // namespace osnovni_sql
