#pragma once
// The statements of the credit-sales module, line for line.
#include <string>

namespace slanje_veresije_sql {

// The columns after H.ID, the same on both sides.
inline constexpr const char* kKolone =
    "       H.\"VALUE\",\r\n"
    "       H.DATE_INSERT,\r\n"
    "       H.WORKER_ID,\r\n"
    "       H.CARD_ID,\r\n"
    "       H.MP_FISK_Z_ID,\r\n"
    "       H.SIFRA_MAGACINA,\r\n"
    "       H.GUID_MPFISKZ,\r\n"
    "       H.POSLATO,\r\n"
    "       H.PONISTEN_IZNOS,\r\n"
    "       H.IDSMENE,\r\n"
    "       H.GUID\r\n";

// Up to 100 local credit sales in one send state, oldest first. A sale without a GUID
// (NULL or empty) could never be found again centrally: no pass takes it, so it takes
// no other sale's place.
inline const std::string kVeresijaL = std::string("select first 100 H.ID,\r\n") + kKolone +
                                      "\r\n"
                                      "from AC_CREDIT_HISTORY H\r\n"
                                      "where H.POSLATO = :poslato\r\n"
                                      "and H.GUID IS NOT NULL\r\n"
                                      "and H.GUID <> ''\r\n"
                                      "order by h.id";

// How many local credit sales in one send state have no GUID.
inline constexpr const char* kVeresijaBezGuida =
    "select cast(count(*) as integer) as BROJ\r\n"
    "from AC_CREDIT_HISTORY H\r\n"
    "where H.POSLATO = :poslato\r\n"
    "and coalesce(H.GUID, '') = ''";

// Every central row of one credit sale.
inline const std::string kVeresijaD = std::string("select H.ID,\r\n") + kKolone +
                                      "from AC_CREDIT_HISTORY H\r\n"
                                      "where H.GUID = :GUID";

// A new key of the central AC_CREDIT_HISTORY, output ID.
inline constexpr const char* kIdVeresija = "EXECUTE PROCEDURE SP_GEN_AC_CREDIT_HISTORY_ID";

}  // namespace slanje_veresije_sql
