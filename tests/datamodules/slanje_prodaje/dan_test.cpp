// A day's upload from the receipt list to the central service: one request with two
// groups per receipt that has items, the stock refresh before it, the markings after.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/datamodules/prodaja.h"
#include "datamodules/daljinska/daljinska.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "db/connection.h"
#include "fakes/state_file.h"
#include "platform/date_time.h"
#include "support/fixture_db.h"

namespace test_moduli {
namespace {

using DanTest = ProdajaTest;

platform::DateTime Dan() { return platform::DateTime::EncodeDate(2025, 3, 5); }

// Three receipts of 5 March 2025 in warehouse 12, lowest amount first: 301 with two
// items, paid in cash, by card and by transfer, with a note; 303 with one item that
// takes two stock batches (the one without an expiry date first), paid by transfer only;
// 302 without items.
const char* const kDanProdaje = R"(
INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, DATUM_VALUTE, DATEADDED, POSLATOUKNJIGOVODSTVO, PLACENO, SIFRA_MAGACINA,
  SIFRA_DOKUMENTA, FISKAL_PUSTEN, BROJ_RACUNA, SIFRA_KOMITENTA, BID, INVOICENUMBER, PLACANJE, NAPOMENA, KES, KARTICA,
  CEK, VIRMAN, IZNOS)
  VALUES (301, '2025-03-05', '2025-03-05', '2025-03-20', '2025-03-05 09:15:00', 'N', 'Y', 12, 7010, 1, 301, 1, 31,
  'AB12-301', 'Gotovina', 'Isporuka "A/B" ' || ASCII_CHAR(232) || ASCII_CHAR(10) || 'kraj', 10, 5, 0, 7, 15);
INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, POSLATOUKNJIGOVODSTVO, PLACENO, SIFRA_MAGACINA, SIFRA_DOKUMENTA,
  FISKAL_PUSTEN, BROJ_RACUNA, SIFRA_KOMITENTA, BID, INVOICENUMBER, KES, IZNOS)
  VALUES (302, '2025-03-05', '2025-03-05', 'N', 'Y', 12, 7010, 1, 302, 1, 32, 'AB12-302', 50, 50);
INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, POSLATOUKNJIGOVODSTVO, PLACENO, SIFRA_MAGACINA, SIFRA_DOKUMENTA,
  FISKAL_PUSTEN, BROJ_RACUNA, SIFRA_KOMITENTA, BID, INVOICENUMBER, KES, VIRMAN, IZNOS)
  VALUES (303, '2025-03-05', '2025-03-05', 'N', 'Y', 12, 7010, 1, 303, 1, 0, 'AB12-303', 0, 20, 20);
INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (301, 301, 'AB12-301', 'Normal');
INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (302, 302, 'AB12-302', 'Normal');
INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER, INVOICETYPE) VALUES (303, 303, 'AB12-303', 'Normal');
INSERT INTO JQ_OBRACUN (ID, IDZG, IZNOS, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA, STOPA, CENA, POREZ, OSNOVICA,
  SIFRA_POREZA, STARA_CENA, ID_POPDV, PLACENO, POSLATOUKNJIGOVODSTVO)
  VALUES (3011, 301, 10, '2025-03-05', 12, 101, 2, 20, 5, 1.67, 8.33, 1, 4.5, 3, 'Y', 'P');
INSERT INTO JQ_OBRACUN (ID, IDZG, IZNOS, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA, STOPA, CENA, POREZ, OSNOVICA,
  SIFRA_POREZA, PLACENO, POSLATOUKNJIGOVODSTVO)
  VALUES (3012, 301, 5, '2025-03-05', 12, 103, 1, 20, 5, 0.83, 4.17, 1, 'Y', 'P');
INSERT INTO JQ_OBRACUN (ID, IDZG, IZNOS, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA, STOPA, CENA, POREZ, OSNOVICA,
  SIFRA_POREZA, PLACENO, POSLATOUKNJIGOVODSTVO)
  VALUES (3031, 303, 20, '2025-03-05', 12, 102, 5, 10, 4, 1.82, 18.18, 2, 'Y', 'P');
INSERT INTO TLOKACIJA (SIFRA_MAGACINA, SIFRA_ROBE, GODINA, KOLICINA, CENA) VALUES (12, 101, 2025, 50, 5);
INSERT INTO TLOKACIJA (SIFRA_MAGACINA, SIFRA_ROBE, GODINA, KOLICINA, CENA) VALUES (12, 102, 2025, 50, 4);
DELETE FROM TLOKACIJA_SARZA;
INSERT INTO TLOKACIJA_SARZA (ID, KOL, DATUM, SIFRA_ROBE, SIFRA_MAGACINA, BROJ_SERIJE, ROK_VAZENJA)
  VALUES (10, 10, '2025-01-05', 101, 12, 'S-9', '2025-06-30');
INSERT INTO TLOKACIJA_SARZA (ID, KOL, DATUM, SIFRA_ROBE, SIFRA_MAGACINA, BROJ_SERIJE, ROK_VAZENJA)
  VALUES (11, 3, '2025-01-10', 102, 12, 'L-1', '2025-04-01');
INSERT INTO TLOKACIJA_SARZA (ID, KOL, DATUM, SIFRA_ROBE, SIFRA_MAGACINA) VALUES (12, 4, '2025-02-10', 102, 12);
)";

// The request as the fixture file holds it: the batch GUID and the times of this run
// (today's date, with or without a time) in fixed words.
std::string Ustaljen(std::string telo, const std::string& guid) {
    const platform::DateTime danas = platform::DateTime::Today();
    const std::string datum = platform::FormatDateTime("mm\\/dd\\/yyyy", danas);
    telo = std::regex_replace(telo, std::regex(guid), "@GUID_SLANJA@");
    telo = std::regex_replace(telo, std::regex(std::regex_replace(datum, std::regex(R"(\\)"), R"(\\)") +
                                               R"( \d\d:\d\d)"),
                              "@SADA@");
    return std::regex_replace(telo, std::regex(std::regex_replace(datum, std::regex(R"(\\)"), R"(\\)")), "@DANAS@");
}

std::string Fajl(const std::string& ime) {
    std::ifstream ulaz(test_support::FixtureSqlFolder() + "/../zahtevi/" + ime, std::ios::binary);
    std::string sadrzaj((std::istreambuf_iterator<char>(ulaz)), std::istreambuf_iterator<char>());
    while (!sadrzaj.empty() && sadrzaj.back() == '\n') sadrzaj.pop_back();
    return sadrzaj;
}

TEST_F(DanTest, ADayOfReceiptsGoesAsOneRequestAndIsMarkedSent) {
    Lokalno(kDanProdaje);
    fakes::LoadState(Servis().State(), R"({"dohvati": [
        {"SIFRA_MAGACINA": 12, "SIFRA_ROBE": 101, "GODINA": 2025, "KOLICINA": 48, "CENA": 5.5},
        {"SIFRA_MAGACINA": 12, "SIFRA_ROBE": 102, "GODINA": 2025, "KOLICINA": 45}]})");
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    // The settings ask for the day's takings report before the receipts.
    Lokalno("UPDATE SYSTEM_MP SET PREBACI_KONTROLNI_PAZAR = 1;");
    m.Osnovni->cdsSystemMP.Close();

    EXPECT_TRUE(m.PosaljiPodatkeInterno(12, Dan()));

    const auto zahtevi = Servis().Requests();
    std::vector<std::string> putanje;
    for (const auto& z : zahtevi) putanje.push_back(z.path);
    EXPECT_EQ(putanje, (std::vector<std::string>{"/sinhro/insert", "/sinhro/dohvati", "/sinhro/proveriKomitenta",
                                                 "/sinhro/proveriKomitenta", "/sinhro/insert"}));
    ASSERT_EQ(zahtevi.size(), 5u);
    EXPECT_EQ(zahtevi[0].body.rfind(R"({"PAZAR":{"FISKALNA_DNEVIN_IZVESTAJ":)", 0), 0u) << zahtevi[0].body;
    EXPECT_EQ(zahtevi[2].body, R"({"sk":1})");
    EXPECT_EQ(Ustaljen(zahtevi[4].body, m.GUID_SLANJA), Fajl("dan_prodaje.json"));
    EXPECT_EQ(Kolona("SELECT IDZ || ' ' || POSLATOUKNJIGOVODSTVO FROM MP_FISK_Z WHERE IDZ > 300 ORDER BY IDZ"),
              (std::vector<std::string>{"301 D", "302 D", "303 D"}));
    EXPECT_EQ(Kolona("SELECT DISTINCT POSLATOUKNJIGOVODSTVO FROM JQ_OBRACUN WHERE IDZG > 300"),
              std::vector<std::string>{"D"});
    EXPECT_EQ(Kolona("SELECT GRESKA || ' ' || IZNOS || ' ' || IIF(VREME_ZAVRSETKA IS NULL, 'otvoren', 'zatvoren') "
                     "FROM FISKALNA_DNEVNIK_SLANJA"),
              std::vector<std::string>{"2 35.00 zatvoren"});
    EXPECT_EQ(Kolona("SELECT SIFRA_ROBE || ' ' || KOLICINA || ' ' || CENA FROM TLOKACIJA WHERE GODINA = 2025 "
                     "ORDER BY SIFRA_ROBE"),
              (std::vector<std::string>{"101 48.0000 5.5000", "102 45.0000 4.0000"}));
}

// Every shop shares the central database: while the service checks a receipt's customer,
// no transaction of the upload stays open there (the count is taken from the service's
// side, on a connection of its own, as each check arrives).
TEST_F(DanTest, NoCentralTransactionStaysOpenWhileTheServiceChecksACustomer) {
    Lokalno(kDanProdaje);
    std::mutex zakljucano;
    std::vector<std::string> otvorene;
    Servis().OnRequest([&](const fakes::RecordedRequest& zahtev) {
        if (zahtev.path != "/sinhro/proveriKomitenta") return;
        const std::string broj = test_support::Shop::Value(
            O().Central(), "SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        const std::lock_guard brava(zakljucano);
        otvorene.push_back(broj);
    });

    EXPECT_TRUE(dm_slanje_prodajeAPI->PosaljiPodatkeInterno(12, Dan()));

    Servis().OnRequest(nullptr);
    EXPECT_EQ(otvorene, (std::vector<std::string>{"0", "0"}));
}

// The customer checks of a day go over one connection kept alive between them.
TEST_F(DanTest, TheCustomerChecksOfADayShareOneConnection) {
    Lokalno(kDanProdaje);
    EXPECT_TRUE(dm_slanje_prodajeAPI->PosaljiPodatkeInterno(12, Dan()));
    std::vector<int> provere;
    for (const auto& zahtev : Servis().Requests())
        if (zahtev.path == "/sinhro/proveriKomitenta") provere.push_back(zahtev.remotePort);
    ASSERT_EQ(provere.size(), 2u);
    EXPECT_EQ(provere[0], provere[1]);
}

// "IDZ state" of the day's receipts.
std::vector<std::string> StanjaRacuna(const ProdajaTest& test) {
    return test.Kolona("SELECT IDZ || ' ' || POSLATOUKNJIGOVODSTVO FROM MP_FISK_Z WHERE IDZ > 300 ORDER BY IDZ");
}

std::vector<std::string> Putanje(const fakes::CentralService& servis) {
    std::vector<std::string> putanje;
    for (const auto& z : servis.Requests()) putanje.push_back(z.path);
    return putanje;
}

TEST_F(DanTest, AnArticleTheCentreLacksRefusesTheDayUnlessTheWarehouseTransfersItsSales) {
    // Sold 2 of article 101 with 1 in stock: the centre has to add what is missing.
    Lokalno(std::string(kDanProdaje) + "UPDATE TLOKACIJA SET KOLICINA = 1 WHERE SIFRA_ROBE = 101;");
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    const std::size_t oznaka = O().Log().Mark();
    EXPECT_FALSE(m.PosaljiPodatkeInterno(12, Dan()));
    const auto linije = LogOd(oznaka);
    ASSERT_GE(linije.size(), 2u);
    EXPECT_NE(std::find(linije.begin(), linije.end(),
                        "U centrali na lageru nema dovoljno artikala koje ste prodali!!! Hleb beli"),
              linije.end());
    EXPECT_EQ(std::count(linije.begin(), linije.end(), "Hleb beli"), 1);
    EXPECT_EQ(Putanje(Servis()), std::vector<std::string>{"/sinhro/dohvati"});
    EXPECT_EQ(StanjaRacuna(*this), (std::vector<std::string>{"301 P", "302 P", "303 P"}));
    EXPECT_EQ(Kolona("SELECT GRESKA || ' ' || IIF(VREME_ZAVRSETKA IS NULL, 'otvoren', 'zatvoren') "
                     "FROM FISKALNA_DNEVNIK_SLANJA"),
              std::vector<std::string>{"2 zatvoren"});

    // A warehouse that transfers its sales lets the article go; its row is read anew.
    Lokalno("UPDATE TBLMAGACIN SET PREBACI_PRODAJU = 1 WHERE SIFRA_MAGACINA = 12;");
    EXPECT_TRUE(m.PosaljiPodatkeInterno(12, Dan()));
    EXPECT_EQ(Putanje(Servis()).back(), "/sinhro/insert");
    EXPECT_EQ(StanjaRacuna(*this), (std::vector<std::string>{"301 D", "302 D", "303 D"}));
}

TEST_F(DanTest, OnlyAnEmptyVerdictLetsACustomerPassAndARefusalSendsNothing) {
    Lokalno(kDanProdaje);
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    const struct {
        const char* naziv;
        std::optional<fakes::Reply> odgovor;  // none: the state's verdict "Blokiran"
        const char* linija;
    } slucajevi[] = {
        {"refused", std::nullopt, "Komitent: 1 greska: Blokiran"},
        {"a number", fakes::Reply::Body(R"({"rezultat":12})"), "Komitent: 1 greska: 12"},
        {"no verdict", fakes::Reply::Body("{}"), "Komitent: 1 greska: {}"},
        {"failed request", fakes::Reply::With(500, "{}"), "Neuspela provera komitenta 1"},
    };
    Servis().State().SetCustomer("1", R"("Blokiran")");
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.naziv);
        if (s.odgovor) Servis().SetReply("/sinhro/proveriKomitenta", *s.odgovor);
        const std::size_t oznaka = O().Log().Mark();
        EXPECT_FALSE(m.PosaljiPodatkeInterno(12, Dan()));
        const auto linije = LogOd(oznaka);
        const auto linija = std::find(linije.begin(), linije.end(), s.linija);
        ASSERT_NE(linija, linije.end());
        ASSERT_NE(linija + 1, linije.end());
        EXPECT_EQ(*(linija + 1), "Greska pri InsertNovcano");
        EXPECT_EQ(Putanje(Servis()).back(), "/sinhro/proveriKomitenta");
        EXPECT_EQ(StanjaRacuna(*this), (std::vector<std::string>{"301 P", "302 P", "303 P"}));
    }
}

TEST_F(DanTest, AFailedRequestLeavesTheDayForTheConfirmationAndTheNextDayCarriesNothingOfIt) {
    Lokalno(kDanProdaje);
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    Servis().SetReply("/sinhro/insert", fakes::Reply::With(500, "{}"));
    const std::size_t oznaka = O().Log().Mark();
    EXPECT_FALSE(m.PosaljiPodatkeInterno(12, Dan()));
    const auto linije = LogOd(oznaka);
    EXPECT_EQ(std::count(linije.begin(), linije.end(),
                         "Neuspeh pri slanju racuna na server: HTTP/1.1 500 Internal Server Error"),
              1);
    EXPECT_EQ(StanjaRacuna(*this), (std::vector<std::string>{"301 P", "302 P", "303 P"}));
    EXPECT_EQ(Kolona("SELECT GRESKA || ' ' || IIF(VREME_ZAVRSETKA IS NULL, 'otvoren', 'zatvoren') FROM "
                     "FISKALNA_DNEVNIK_SLANJA"),
              std::vector<std::string>{"2 zatvoren"});

    // A day stopped inside its second receipt, after its header went into the buffers:
    // a production receipt whose rate of -100 would divide by zero. Nothing of it
    // reaches the next day.
    Servis().ClearReply("/sinhro/insert");
    Lokalno("UPDATE MP_FISK_Z SET SIFRA_DOKUMENTA = 7032 WHERE IDZ = 303;"
            "UPDATE JQ_OBRACUN SET STOPA = -100 WHERE ID = 3031;");
    const std::size_t prekid = O().Log().Mark();
    EXPECT_FALSE(m.PosaljiPodatkeInterno(12, Dan()));
    const auto greske = LogOd(prekid);
    EXPECT_NE(std::find(greske.begin(), greske.end(), "Tdm_slanje_prodaje::PosaljiPodatke greska: Deljenje nulom"),
              greske.end());
    EXPECT_EQ(Putanje(Servis()).back(), "/sinhro/proveriKomitenta");
    // The stopped receipt had drawn keys: no connection they are drawn on keeps a
    // transaction open.
    const struct {
        const char* naziv;
        db::Connection& veza;
        const test_support::FixtureDatabase& baza;
    } veze[] = {
        {"central", Konekcije->SC.Connection(), O().Central()},
        {"row buffers", m.Daljinska->SQLConnection1.Connection(), O().Local()},
        {"payment postings", DMDaljinska->SQLConnection1.Connection(), O().Local()},
    };
    for (const auto& v : veze) {
        SCOPED_TRACE(v.naziv);
        EXPECT_FALSE(v.veza.InTransaction());
        const std::string id = std::to_string(v.veza.AttachmentId());
        EXPECT_EQ(v.baza.QueryColumn("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = " + id),
                  std::vector<std::string>{"0"});
    }
    Lokalno("UPDATE MP_FISK_Z SET DATUMDPO = '2025-03-06', DATUM = '2025-03-06' WHERE IDZ = 302;"
            "INSERT INTO JQ_OBRACUN (ID, IDZG, IZNOS, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA, STOPA, CENA, "
            "PLACENO, POSLATOUKNJIGOVODSTVO) VALUES (3021, 302, 50, '2025-03-06', 12, 103, 10, 20, 5, 'Y', 'P');");
    EXPECT_TRUE(m.PosaljiPodatkeInterno(12, platform::DateTime::EncodeDate(2025, 3, 6)));
    const auto telo = Servis().Requests().back().Json();
    ASSERT_TRUE(telo.has_value());
    ASSERT_EQ(telo->members.size(), 2u);  // one receipt, its two groups
    const auto& zaglavlja = (*telo)[m.GUID_SLANJA + "~1"]["tblnovcano"]["REDOVI"].items;
    ASSERT_EQ(zaglavlja.size(), 1u);
    EXPECT_EQ(zaglavlja[0]["DATUMDPO"].text, "03/06/2025");
    EXPECT_EQ((*telo)[m.GUID_SLANJA + "~1"]["tblpromene"]["REDOVI"].items.size(), 1u);
    EXPECT_EQ((*telo)[m.GUID_SLANJA + "~1"]["tblnov_napom"]["REDOVI"].items.size(), 1u);
}

// A shop's key procedure may return more than its key. Each outcome is read by its name,
// so the day goes with the same keys, byte for byte, as with procedures that return
// only the key. A package may hold procedures named like the key procedures, with other
// outputs: only the standalone procedure is drawn from and only its outputs count.
struct DrugiIzlaz {
    const char* naziv;
    const char* pre;    // outputs declared before the key
    const char* posle;  // and after it
    bool paket = false;  // a package with procedures of the same names in each database
};

void PrintTo(const DrugiIzlaz& izlaz, std::ostream* tok) { *tok << izlaz.naziv; }

class KljucSaDrugimIzlazomTest : public ProdajaTest, public ::testing::WithParamInterface<DrugiIzlaz> {};

TEST_P(KljucSaDrugimIzlazomTest, TheDayGoesWithTheSameKeysAndBody) {
    const DrugiIzlaz& izlaz = GetParam();
    const auto procedura = [&](const std::string& naziv, const std::string& kljuc, const std::string& generator) {
        return "ALTER PROCEDURE " + naziv + " RETURNS (" + izlaz.pre + kljuc + " INTEGER" + izlaz.posle +
               ") AS BEGIN " + kljuc + " = GEN_ID(" + generator + ", 1); IZVOR = 'kasa'; VREME = CURRENT_TIMESTAMP; "
               "END^\n";
    };
    // A package whose procedures carry these names, each with outputs of its own around a
    // key that is never drawn.
    const auto paket = [&](const std::vector<std::string>& nazivi) {
        if (!izlaz.paket) return std::string();
        std::string glava, telo;
        for (const std::string& naziv : nazivi) {
            const std::string potpis = "PROCEDURE " + naziv + " RETURNS (OZNAKA CHAR(3) NOT NULL, ID BIGINT, " +
                                       "BROJ INTEGER, IDP BIGINT)";
            glava += potpis + "; ";
            telo += potpis + " AS BEGIN OZNAKA = 'pkg'; ID = -1; BROJ = -1; IDP = -1; END ";
        }
        return "CREATE PACKAGE KLJUCEVI AS BEGIN " + glava + "END^\nCREATE PACKAGE BODY KLJUCEVI AS BEGIN " + telo +
               "END^\n";
    };
    O().Central().RunSql("SET TERM ^ ;\n" + procedura("SP_GEN_TBLNOVCANO_ID", "ID", "GEN_TBLNOVCANO_ID") +
                         procedura("SP_GEN_TBLPROMENE_ID", "IDP", "GEN_TBLPROMENE_ID") +
                         paket({"SP_GEN_TBLNOVCANO_ID", "SP_GEN_TBLPROMENE_ID"}) + "SET TERM ; ^\nCOMMIT;");
    Lokalno("SET TERM ^ ;\n" + procedura("SP_GEN_TBLNOVCANO_ID", "ID", "GEN_TBLNOVCANO_ID") +
            procedura("SP_GEN_TBLNOV_PLACANJE_ID", "ID", "GEN_TBLNOV_PLACANJE_ID") +
            procedura("SP_GEN_TBLPROMENA_SARZE", "ID", "GEN_TBLPROMENA_SARZE") +
            procedura("SP_GEN_TBLIZVODI_ID", "ID", "GEN_TBLIZVODI_ID") +
            procedura("SP_GEN_TBLIZVODRASPOD_ID", "ID", "GEN_TBLIZVODRASPOD_ID") +
            paket({"SP_GEN_TBLNOVCANO_ID", "SP_GEN_TBLNOV_PLACANJE_ID", "SP_GEN_TBLPROMENA_SARZE",
                   "SP_GEN_TBLIZVODI_ID", "SP_GEN_TBLIZVODRASPOD_ID"}) +
            "SET TERM ; ^");
    Lokalno(kDanProdaje);
    fakes::LoadState(Servis().State(), R"({"dohvati": [
        {"SIFRA_MAGACINA": 12, "SIFRA_ROBE": 101, "GODINA": 2025, "KOLICINA": 48, "CENA": 5.5},
        {"SIFRA_MAGACINA": 12, "SIFRA_ROBE": 102, "GODINA": 2025, "KOLICINA": 45}]})");
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;

    EXPECT_TRUE(m.PosaljiPodatkeInterno(12, Dan()));

    const auto zahtevi = Servis().Requests();
    ASSERT_FALSE(zahtevi.empty());
    EXPECT_EQ(zahtevi.back().path, "/sinhro/insert");
    EXPECT_EQ(Ustaljen(zahtevi.back().body, m.GUID_SLANJA), Fajl("dan_prodaje.json"));
    EXPECT_EQ(StanjaRacuna(*this), (std::vector<std::string>{"301 D", "302 D", "303 D"}));
}

INSTANTIATE_TEST_SUITE_P(
    Procedure, KljucSaDrugimIzlazomTest,
    ::testing::Values(DrugiIzlaz{"AnOutputAfterTheKey", "", ", IZVOR VARCHAR(20), VREME TIMESTAMP"},
                      DrugiIzlaz{"AnOutputBeforeTheKey", "IZVOR VARCHAR(20) NOT NULL, VREME TIMESTAMP, ", ""},
                      DrugiIzlaz{"OutputsOnBothSides", "IZVOR VARCHAR(20), ", ", VREME TIMESTAMP"},
                      DrugiIzlaz{"APackagedNamesake", "", ", IZVOR VARCHAR(20), VREME TIMESTAMP", true}),
    [](const ::testing::TestParamInfo<DrugiIzlaz>& slucaj) { return std::string(slucaj.param.naziv); });

}  // namespace
}  // namespace test_moduli
