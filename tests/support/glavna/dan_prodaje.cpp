/*
 * Holds the SQL that seeds one day of sales and reads back, from the fake central service's
 * recorded requests, the batch GUIDs of the inserts it was sent.
 */
#include "support/glavna/dan_prodaje.h"

namespace glavna_test {

// Runs as one script: it sets AUTO_SINHRO to -1, adds receipt 301 with lines of 10 (2 × 5) and 5
// (1 × 5) summing to its 15, stocks 50 of article 101 in warehouse 12 for that year, and marks
// receipts 1 and 2 as sent with 'D'.
const char* const kDanSaRacunom = R"(
UPDATE JQ_FISKAL SET AUTO_SINHRO = -1;
INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, POSLATOUKNJIGOVODSTVO, PLACENO, SIFRA_MAGACINA, SIFRA_DOKUMENTA,
  FISKAL_PUSTEN, BROJ_RACUNA, SIFRA_KOMITENTA, BID, INVOICENUMBER, KES, IZNOS)
  VALUES (301, CURRENT_DATE - 2, CURRENT_DATE - 2, 'N', 'Y', 12, 7010, 1, 301, 1, 31, 'AB12-301', 15, 15);
INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (301, 301, 'AB12-301', 'Normal');
INSERT INTO JQ_OBRACUN (ID, IDZG, IZNOS, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA, STOPA, CENA, SIFRA_POREZA,
  PLACENO, POSLATOUKNJIGOVODSTVO) VALUES (3011, 301, 10, CURRENT_DATE - 2, 12, 101, 2, 20, 5, 1, 'Y', 'P');
INSERT INTO JQ_OBRACUN (ID, IDZG, IZNOS, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA, STOPA, CENA, SIFRA_POREZA,
  PLACENO, POSLATOUKNJIGOVODSTVO) VALUES (3012, 301, 5, CURRENT_DATE - 2, 12, 103, 1, 20, 5, 1, 'Y', 'P');
UPDATE OR INSERT INTO TLOKACIJA (SIFRA_MAGACINA, SIFRA_ROBE, GODINA, KOLICINA, CENA)
  VALUES (12, 101, EXTRACT(YEAR FROM CURRENT_DATE - 2), 50, 5) MATCHING (SIFRA_MAGACINA, SIFRA_ROBE, GODINA);
UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'D' WHERE IDZ IN (1, 2);
)";

std::vector<std::string> PoslatiPaketi(const fakes::CentralService& servis) {
    std::vector<std::string> guidovi;
    for (const auto& zahtev : servis.Requests()) {
        if (zahtev.path != "/sinhro/insert") continue;
        const auto telo = zahtev.Json();
        if (!telo || telo->members.empty()) continue;
        // Only the first member's key is read; the GUID is its text before the first '~', so a key
        // "g1~x" gives "g1" and a key without '~' adds nothing.
        const std::string& grupa = telo->members.front().first;
        const auto tilda = grupa.find('~');
        if (tilda != std::string::npos) guidovi.push_back(grupa.substr(0, tilda));
    }
    return guidovi;
}

}  // namespace glavna_test
