// The stock refresh before a day's upload: the request for the day's articles, and the
// returned stock rows written into TLOKACIJA with every value bound and only the
// columns the table has.
#include <algorithm>
#include <string>
#include <vector>

#include "support/datamodules/prodaja.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "fakes/state_file.h"

namespace test_moduli {
namespace {

using LagerTest = ProdajaTest;

// The fixed day 5 March 2025 matches the receipts and lines in kPrimljeno, so every OsveziLager
// call below asks for that day's articles.
platform::DateTime Dan() { return platform::DateTime::EncodeDate(2025, 3, 5); }

// Two receipts of 5 March 2025 in sending: article 101 on two lines, 103 on one.
const char* const kPrimljeno = R"(
INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, POSLATOUKNJIGOVODSTVO, PLACENO, SIFRA_MAGACINA, SIFRA_DOKUMENTA,
  FISKAL_PUSTEN, SIFRA_KOMITENTA, KES, IZNOS) VALUES (401, '2025-03-05', '2025-03-05', 'P', 'Y', 12, 7010, 1, 1, 5, 5);
INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, POSLATOUKNJIGOVODSTVO, PLACENO, SIFRA_MAGACINA, SIFRA_DOKUMENTA,
  FISKAL_PUSTEN, SIFRA_KOMITENTA, KES, IZNOS) VALUES (402, '2025-03-05', '2025-03-05', 'P', 'Y', 12, 7010, 1, 1, 5, 5);
INSERT INTO JQ_OBRACUN (ID, IDZG, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA) VALUES (4011, 401, '2025-03-05', 12, 101, 1);
INSERT INTO JQ_OBRACUN (ID, IDZG, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA) VALUES (4012, 401, '2025-03-05', 12, 103, 1);
INSERT INTO JQ_OBRACUN (ID, IDZG, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA) VALUES (4021, 402, '2025-03-05', 12, 101, 1);
INSERT INTO TLOKACIJA (SIFRA_MAGACINA, SIFRA_ROBE, GODINA, KOLICINA, CENA, PROS_CENA, NAPOMENA)
  VALUES (12, 101, 2025, 50, 5, 4, 'stara');
INSERT INTO TLOKACIJA (SIFRA_MAGACINA, SIFRA_ROBE, GODINA, KOLICINA, CENA) VALUES (12, 103, 2025, 0, 5);
)";

// Puts all of TLOKACIJA's 2025 rows into one string, in article order, so a whole table state can
// be compared at once. Each row becomes "article quantity price average note", with '-' for NULL
// and a '|' after it. For example, row 103 with KOLICINA 0, CENA 5 and nothing else gives "103
// 0.0000 5.0000 - -|".
std::string Lager(const ProdajaTest& test) {
    const auto redovi = test.Kolona(
        "SELECT SIFRA_ROBE || ' ' || COALESCE(KOLICINA, '-') || ' ' || COALESCE(CENA, '-') || ' ' || "
        "COALESCE(PROS_CENA, '-') || ' ' || COALESCE(NAPOMENA, '-') FROM TLOKACIJA WHERE GODINA = 2025 "
        "ORDER BY SIFRA_ROBE");
    std::string tekst;
    for (const auto& red : redovi) tekst += red + "|";
    return tekst;
}

// Warehouse 12's linked warehouse is set to 0, which is why the LAGERVEZANI part of the request
// carries MG "0".
TEST_F(LagerTest, TheDaysArticlesAreAskedForWithTheLinkedWarehouseAndTheirRowsWrittenBack) {
    Lokalno(std::string(kPrimljeno) + "UPDATE TBLMAGACIN SET VEZANI_MG = 0 WHERE SIFRA_MAGACINA = 12;");
    fakes::LoadState(Servis().State(), R"({"dohvati": [
        {"SIFRA_MAGACINA": 12, "SIFRA_ROBE": 101, "GODINA": "2025", "KOLICINA": 7.5, "NAPOMENA": "O'Brien \"x\"",
         "CENA": null, "PROS_CENA": ""},
        {"SIFRA_MAGACINA": 12, "SIFRA_ROBE": 103, "GODINA": 2025, "PROS_CENA": ""}]})");
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    const std::string adresa = Servis().BaseAddress();
    EXPECT_TRUE(m.OsveziLager(12, Dan(), 2025, adresa));

    ASSERT_EQ(Servis().Requests().size(), 1u);
    EXPECT_EQ(Servis().Requests()[0].body,
              R"({"LAGER":{"PRE":{"AZURIRANJE_LAGERA_MP":{"MG":"12","GODINA":"2025"}}},)"
              R"("LAGERVEZANI":{"PRE":{"AZURIRANJE_LAGERA_MP":{"MG":"0","GODINA":"2025"}}},)"
              R"("LagerTLOK":{"TLOKACIJA":{"REDOVI":[{"SIFRA_MAGACINA":"12","SIFRA_ROBE":"101","GODINA":"2025"},)"
              R"({"SIFRA_MAGACINA":"12","SIFRA_ROBE":"103","GODINA":"2025"},)"
              R"({"SIFRA_MAGACINA":"12","SIFRA_ROBE":"101","GODINA":"2025"}]}}})");
    // The quote reaches the row as it came, null empties the column, the empty text and a
    // row with nothing else to set leave it alone.
    EXPECT_EQ(Lager(*this), "101 7.5000 - 4.0000 O'Brien \"x\"|103 0.0000 5.0000 - -|");
}

// At first the local TLOKACIJA has no MIN_KOL column. The third log line shows the column being
// added, which is why the second call succeeds.
TEST_F(LagerTest, AColumnTheTableLacksStopsTheRefreshAndTheRepairAddsItForTheNextDay) {
    Lokalno(kPrimljeno);
    O().Replication().RunSql(
        "CREATE TABLE TLOKACIJA (SIFRA_MAGACINA INTEGER, SIFRA_ROBE INTEGER, GODINA INTEGER,"
        " KOLICINA NUMERIC(18,4), MIN_KOL NUMERIC(18,4)); COMMIT;");
    fakes::LoadState(Servis().State(), R"({"dohvati": [
        {"SIFRA_MAGACINA": 12, "SIFRA_ROBE": 101, "GODINA": 2025, "KOLICINA": 9},
        {"SIFRA_MAGACINA": 12, "SIFRA_ROBE": 103, "GODINA": 2025, "KOLICINA": 3, "MIN_KOL": 1}]})");
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    const std::string adresa = Servis().BaseAddress();
    // With this mark, LogOd returns only the lines written by the call that follows.
    const std::size_t oznaka = O().Log().Mark();
    EXPECT_FALSE(m.OsveziLager(12, Dan(), 2025, adresa));
    const auto linije = LogOd(oznaka);
    // The log holds three lines: the error, then the failing statement, then the column repair. In
    // the statement, values are bound as :V0, :V1… and key columns as :K0, :K1…, and names are
    // quoted.
    ASSERT_EQ(linije.size(), 3u);
    EXPECT_EQ(linije[0], "Tdm_slanje_prodaje Update tlokacija puca: Kolona MIN_KOL ne postoji u tabeli TLOKACIJA");
    EXPECT_EQ(linije[1],
              "UPDATE TLOKACIJA SET \"KOLICINA\" = :V0, \"MIN_KOL\" = :V1 WHERE \"SIFRA_MAGACINA\" = :K0 AND "
              "\"SIFRA_ROBE\" = :K1 AND \"GODINA\" = :K2");
    EXPECT_EQ(linije[2], "Sinhro_SinLog  Ubaceno polje MIN_KOL u tabelu TLOKACIJA");
    // The row before the failing one stays written, the failing one is not.
    EXPECT_EQ(Kolona("SELECT SIFRA_ROBE || ' ' || KOLICINA FROM TLOKACIJA WHERE GODINA = 2025 ORDER BY SIFRA_ROBE"),
              (std::vector<std::string>{"101 9.0000", "103 0.0000"}));

    // This second call writes both rows. Article 101's reply row has no MIN_KOL, so that column
    // stays NULL.
    EXPECT_TRUE(m.OsveziLager(12, Dan(), 2025, adresa));
    EXPECT_EQ(Kolona("SELECT SIFRA_ROBE || ' ' || KOLICINA || ' ' || COALESCE(MIN_KOL, '-') FROM TLOKACIJA "
                     "WHERE GODINA = 2025 ORDER BY SIFRA_ROBE"),
              (std::vector<std::string>{"101 9.0000 -", "103 3.0000 1.0000"}));
}

// With no receipt lines for the day, OsveziLager stops before any request is made.
TEST_F(LagerTest, NoArticleOrAFailedRequestOrABadReplyStopsTheRefresh) {
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    const std::string adresa = Servis().BaseAddress();
    std::size_t oznaka = O().Log().Mark();
    EXPECT_FALSE(m.OsveziLager(12, Dan(), 2025, adresa));
    EXPECT_EQ(LogOd(oznaka), std::vector<std::string>{"Nema ni jednog reda u tlokaciji za racune, zaustavljam slanje."});
    EXPECT_TRUE(Servis().Requests().empty());

    Lokalno(kPrimljeno);
    // An HTTP 500 reply makes OsveziLager return false and log a failure line instead of throwing.
    Servis().SetReply("/sinhro/dohvati", fakes::Reply::With(500, "{}"));
    oznaka = O().Log().Mark();
    EXPECT_FALSE(m.OsveziLager(12, Dan(), 2025, adresa));
    EXPECT_EQ(LogOd(oznaka), std::vector<std::string>{"Neuspeh pri sinhronizaciji Tdm_slanje_prodajeAPI"});

    // Each of these replies makes OsveziLager throw rather than return false. In the first the
    // rows sit under upper-case REDOVI; in the second a row lacks SIFRA_ROBE; in the third the
    // warehouse code is not a number.
    for (const char* odgovor : {R"({"REDOVI":[]})", R"({"redovi":[{"SIFRA_MAGACINA":12,"GODINA":2025}]})",
                                R"({"redovi":[{"SIFRA_MAGACINA":"12; DELETE","SIFRA_ROBE":1,"GODINA":2025}]})"}) {
        SCOPED_TRACE(odgovor);
        Servis().SetReply("/sinhro/dohvati", fakes::Reply::Body(odgovor));
        EXPECT_ANY_THROW(m.OsveziLager(12, Dan(), 2025, adresa));
    }
    // None of the failed refreshes changed TLOKACIJA: both rows are still as kPrimljeno inserted
    // them.
    EXPECT_EQ(Lager(*this), "101 50.0000 5.0000 4.0000 stara|103 0.0000 5.0000 - -|");
}

}  // namespace
}  // namespace test_moduli
