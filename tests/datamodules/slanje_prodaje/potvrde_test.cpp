// The check of the batches sent before: the service's verdict on each batch waiting at
// GRESKA 2, the second check in the central database, the takings comparison, and the
// clean-up that withdraws the failed batches and frees their receipts.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/datamodules/prodaja.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "platform/date_time.h"

namespace test_moduli {
namespace {

using ProveraTest = ProdajaTest;

// One row of the sending log and one receipt of its batch, sent ('P').
struct Paket {
    std::string guid;
    int greska = 2;
    std::string iznos = "0";
    std::string datum = "CURRENT_DATE - 3";
    std::string pocetak = "CURRENT_TIMESTAMP";  // VREME_POCETKA
};

class PaketiTest : public ProveraTest {
protected:
    void Dodaj(const std::vector<Paket>& paketi) {
        std::string sql;
        std::vector<Racun> racuni;
        for (const Paket& p : paketi) {
            ++id_;
            sql += "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA, VREME_POCETKA, IZNOS, "
                   "GUID_SLANJA) VALUES (" + std::to_string(id_) + ", " + p.datum + ", 12, " +
                   std::to_string(p.greska) + ", " + p.pocetak + ", " + p.iznos + ", '" + p.guid + "');\n";
            racuni.push_back({.idz = 500 + id_, .datum = p.datum, .stanje = "'P'", .guid = "'" + p.guid + "'"});
            // The batch was sent: the service holds it.
            Servis().State().Hold(p.guid);
        }
        Lokalno(sql);
        DodajRacune(racuni);
    }
    // "GUID GRESKA SERVER_IZNOS" of the log's rows, and "GUID state" of their receipts.
    std::vector<std::string> Dnevnik() const {
        return Kolona("SELECT GUID_SLANJA || ' ' || GRESKA || ' ' || COALESCE(SERVER_IZNOS, '-') "
                      "FROM FISKALNA_DNEVNIK_SLANJA ORDER BY ID");
    }
    std::vector<std::string> Racuni() const {
        return Kolona("SELECT GUID_SLANJA || ' ' || POSLATOUKNJIGOVODSTVO FROM MP_FISK_Z WHERE IDZ > 500 ORDER BY IDZ");
    }
    // The log's rows and the receipts as a table of cases (dnevnik, racun) expects them.
    template <typename Slucajevi>
    void OcekujIshode(const Slucajevi& slucajevi) const {
        std::vector<std::string> dnevnik, racuni;
        for (const auto& s : slucajevi) {
            dnevnik.push_back(s.dnevnik);
            racuni.push_back(s.racun);
        }
        EXPECT_EQ(Dnevnik(), dnevnik);
        EXPECT_EQ(Racuni(), racuni);
    }
    // The GUIDs deleted at the service, sorted.
    std::vector<std::string> Obrisani() {
        auto obrisani = Servis().State().DeletedGuids();
        std::sort(obrisani.begin(), obrisani.end());
        return obrisani;
    }
    // Three withdrawn tries of the warehouse on the day a Paket has by default.
    void TriPokusaja(int magacin) const {
        std::string pokusaji;
        for (int id = 901; id <= 903; ++id)
            pokusaji += "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA) VALUES (" +
                        std::to_string(id) + ", CURRENT_DATE - 3, " + std::to_string(magacin) + ", 351);\n";
        Lokalno(pokusaji);
    }
    bool ImaLiniju(std::size_t oznaka, const std::string& tekst) const {
        const auto linije = const_cast<PaketiTest*>(this)->O().Log().Texts(oznaka);
        return std::find(linije.begin(), linije.end(), tekst) != linije.end();
    }

private:
    int id_ = 0;
};

// Each verdict's outcome, as the whole check leaves it: confirmed rows at 0 with their
// receipts sent ('D'), failed ones withdrawn (+200) with their receipts back at 'N',
// waiting ones untouched at 2.
TEST_F(PaketiTest, EachVerdictSettlesItsBatchAndTheFailedOnesAreWithdrawn) {
    const struct {
        Paket paket;
        const char* presuda;  // raw JSON; nullptr: the reply leaves the GUID out
        const char* pazar;    // raw JSON of "/sinhro/pazarTotal"; nullptr: none
        const char* centralno;  // the central payments of "NP"; nullptr: none
        const char* dnevnik;
        const char* racun;
    } slucajevi[] = {
        {{"PRIHVACEN", 2, "1234.56"}, R"("")", "1234.56", nullptr, "PRIHVACEN 0 1234.5600", "PRIHVACEN D"},
        {{"RADI", 2, "10"}, R"("start")", "10", nullptr, "RADI 2 -", "RADI P"},
        {{"U-REDU", 2, "10"}, R"("RED")", "10", nullptr, "U-REDU 2 -", "U-REDU P"},
        {{"NP-BLIZU", 2, "100.00"}, R"("NP")", nullptr, "99.90", "NP-BLIZU 0 -", "NP-BLIZU D"},
        {{"NP-DALEKO", 2, "100.00"}, R"("np")", nullptr, "99.80", "NP-DALEKO 351 -", "NP-DALEKO N"},
        {{"NP-NISTA", 2, "5"}, R"("NP")", nullptr, nullptr, "NP-NISTA 351 -", "NP-NISTA N"},
        {{"RAZLIKA", 2, "1200"}, R"("")", "1000", nullptr, "RAZLIKA 352 1000.0000", "RAZLIKA N"},
        // Exact to the ten-thousandth: no binary rounding makes these two equal.
        {{"SITNO", 2, "0.30"}, R"("")", "0.2999", nullptr, "SITNO 352 0.2999", "SITNO N"},
        {{"GRESKA-SERVERA", 2, "50"}, R"("Duplikat")", "50.0", nullptr, "GRESKA-SERVERA 353 50.0000",
         "GRESKA-SERVERA N"},
        {{"BEZ-PAZARA", 2, "0"}, R"("")", nullptr, nullptr, "BEZ-PAZARA 0 0.0000", "BEZ-PAZARA D"},
        {{"PAZAR-TEKST", 2, "7"}, R"("")", R"("7")", nullptr, "PAZAR-TEKST 352 0.0000", "PAZAR-TEKST N"},
        {{"BROJ", 2, "8"}, "0", "8", nullptr, "BROJ 353 8.0000", "BROJ N"},
        {{"NULL", 2, "9"}, "null", "9", nullptr, "NULL 2 -", "NULL P"},
        {{"NEPOMINJAN", 2, "9"}, nullptr, "9", nullptr, "NEPOMINJAN 2 -", "NEPOMINJAN P"},
    };
    std::vector<Paket> paketi;
    std::string centralno;
    int id = 0;
    for (const auto& s : slucajevi) {
        paketi.push_back(s.paket);
        if (s.presuda) Servis().State().SetVerdict(s.paket.guid, s.presuda);
        if (s.pazar) Servis().State().SetTotal(s.paket.guid, s.pazar);
        if (s.centralno) {
            ++id;
            centralno += "INSERT INTO TBLNOVCANO (IDNOVCANO, GUID_SLANJA) VALUES (" + std::to_string(id) + ", '" +
                         s.paket.guid + "');\nINSERT INTO TBLNOV_PLACANJE (ID, IDNOVCANO, IZNOS) VALUES (" +
                         std::to_string(id) + ", " + std::to_string(id) + ", " + s.centralno + ");\n";
        }
    }
    Dodaj(paketi);
    O().Central().RunSql(centralno + "COMMIT;");
    const std::size_t oznaka = O().Log().Mark();

    EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());

    OcekujIshode(slucajevi);
    EXPECT_EQ(Obrisani(), (std::vector<std::string>{"BROJ", "GRESKA-SERVERA", "NP-DALEKO", "NP-NISTA", "PAZAR-TEKST",
                                                  "RAZLIKA", "SITNO"}));
    for (const char* linija : {
             "Provera prodaje pocinje",
             "Server jos uvek radi za guid: RADI",
             "Server drzi u redu guid: U-REDU",
             "GUID: NP-BLIZU je iz druge provere prosao na server.",
             "GUID: NP-DALEKO nije stigao do servera",
             "Razlika u pazarima, GUID: RAZLIKA lokal: 1200 server: 1000",
             "Razlika u pazarima, GUID: SITNO lokal: 0.3 server: 0.2999",
             "Greska, no nema razlike u pazaru, GUID: GRESKA-SERVERA greska: Duplikat",
             "Server nije vratio koliko je preneto pazara za guid: BEZ-PAZARA",
             "Server nije vratio koliko je preneto pazara za guid: PAZAR-TEKST",
         })
        EXPECT_TRUE(ImaLiniju(oznaka, linija)) << linija;
    const auto zahtevi = Servis().Requests();
    ASSERT_FALSE(zahtevi.empty());
    EXPECT_EQ(zahtevi[0].path, "/sinhro/provera");
}

// "NP" with central takings equal to the batch's: the batch settles only when the
// central database holds a receipt of it, whose payments may be none (a receipt of no
// value) or net to 0; a batch the centre never received sums to 0 there as well.
TEST_F(PaketiTest, ANotArrivedBatchSettlesOnlyWhenTheCentreHoldsItsReceipts) {
    const struct {
        const char* guid;
        const char* iznos;
        std::vector<const char*> placanja;  // payments of its central receipt
        bool centarDrzi;
        const char* dnevnik;
        const char* racun;
    } slucajevi[] = {
        {"NULA", "0", {}, false, "NULA 351 -", "NULA N"},
        {"NULA-BEZ-PLACANJA", "0", {}, true, "NULA-BEZ-PLACANJA 0 -", "NULA-BEZ-PLACANJA D"},
        {"NULA-POVRACAJ", "0", {"15", "-15"}, true, "NULA-POVRACAJ 0 -", "NULA-POVRACAJ D"},
        {"DESET-BEZ-PLACANJA", "10", {}, true, "DESET-BEZ-PLACANJA 351 -", "DESET-BEZ-PLACANJA N"},
    };
    std::vector<Paket> paketi;
    std::string centralno;
    int racun = 0, placanje = 0;
    for (const auto& s : slucajevi) {
        paketi.push_back({s.guid, 2, s.iznos});
        Servis().State().SetVerdict(s.guid, R"("NP")");
        if (!s.centarDrzi) continue;
        ++racun;
        centralno += "INSERT INTO TBLNOVCANO (IDNOVCANO, GUID_SLANJA) VALUES (" + std::to_string(racun) + ", '" +
                     s.guid + "');\n";
        for (const char* iznos : s.placanja)
            centralno += "INSERT INTO TBLNOV_PLACANJE (ID, IDNOVCANO, IZNOS) VALUES (" + std::to_string(++placanje) +
                         ", " + std::to_string(racun) + ", " + iznos + ");\n";
    }
    Dodaj(paketi);
    O().Central().RunSql(centralno + "COMMIT;");

    EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());

    OcekujIshode(slucajevi);
    EXPECT_EQ(Obrisani(), (std::vector<std::string>{"DESET-BEZ-PLACANJA", "NULA"}));
}

// Six hours after its start, by the server's clock, a batch still waiting keeps its day
// while the service names it (still in work, queued, without a status, or confirmed
// with its takings unknown), with one line a run naming it; one the service holds but
// never answers for, or whose start is unknown, goes as a batch that did not arrive:
// deleted at the service and withdrawn. A reply that did not come decides nothing.
TEST_F(PaketiTest, PastSixHoursANamedBatchWaitsAndOneNeverAnsweredForIsWithdrawn) {
    const std::string sedamSati = "DATEADD(-7 HOUR TO CURRENT_TIMESTAMP)";
    const struct {
        const char* guid;
        const char* presuda;  // raw JSON; nullptr: the reply leaves the GUID out
        std::string pocetak;
        const char* dnevnik;  // after a run whose takings request fails
        bool linija;
    } slucajevi[] = {
        {"POTVRDJEN", R"("")", sedamSati, "POTVRDJEN 2 -", true},
        {"RADI", R"("START")", sedamSati, "RADI 2 -", true},
        {"U-REDU", R"("RED")", sedamSati, "U-REDU 2 -", true},
        {"BEZ-STATUSA", "null", sedamSati, "BEZ-STATUSA 2 -", true},
        {"CUTI", nullptr, sedamSati, "CUTI 351 -", false},
        {"NP", R"("NP")", sedamSati, "NP 351 -", false},
        {"PET-SATI", nullptr, "DATEADD(-5 HOUR TO CURRENT_TIMESTAMP)", "PET-SATI 2 -", false},
        {"BEZ-POCETKA", nullptr, "NULL", "BEZ-POCETKA 351 -", false},
    };
    std::vector<Paket> paketi;
    std::vector<std::string> dnevnik, cekaju, linije;
    for (const auto& s : slucajevi) {
        paketi.push_back({.guid = s.guid, .iznos = "10", .pocetak = s.pocetak});
        if (s.presuda) Servis().State().SetVerdict(s.guid, s.presuda);
        dnevnik.push_back(s.dnevnik);
        cekaju.push_back(std::string(s.guid) + " 2 -");
        if (s.linija) linije.push_back(s.guid);
    }
    Dodaj(paketi);
    const auto naziviIzLinija = [&](std::size_t oznaka) {
        std::vector<std::string> nazivi;
        for (const std::string& l : O().Log().Texts(oznaka))
            if (l.rfind("Paket ceka potvrdu duze od 6 sati, dan se ne salje ponovo: ", 0) == 0)
                nazivi.push_back(l.substr(l.rfind(' ') + 1));
        return nazivi;
    };

    Servis().SetReply("/sinhro/provera", fakes::Reply::With(500, "{}"));
    EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());
    Servis().ClearReply("/sinhro/provera");
    EXPECT_EQ(Dnevnik(), cekaju);
    EXPECT_TRUE(Servis().State().DeletedGuids().empty());

    Servis().SetReply("/sinhro/pazarTotal", fakes::Reply::With(500, "{}"));
    for (int pokusaj = 1; pokusaj <= 2; ++pokusaj) {
        SCOPED_TRACE("run " + std::to_string(pokusaj));
        const std::size_t oznaka = O().Log().Mark();
        EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());
        EXPECT_EQ(Dnevnik(), dnevnik);
        EXPECT_EQ(naziviIzLinija(oznaka), linije);
        EXPECT_EQ(Obrisani(), (std::vector<std::string>{"BEZ-POCETKA", "CUTI", "NP"}));
    }
    EXPECT_EQ(Racuni(), (std::vector<std::string>{"POTVRDJEN P", "RADI P", "U-REDU P", "BEZ-STATUSA P", "CUTI N",
                                                  "NP N", "PET-SATI P", "BEZ-POCETKA N"}));
}

// A request that did not go through decides nothing: the batch waits at 2 and is asked
// about again. A failed "/sinhro/provera" still lets the clean-up run.
TEST_F(PaketiTest, AFailedRequestLeavesTheBatchWaitingForTheNextRun) {
    Dodaj({{"CEKA", 2, "10"}, {"PALO", 152, "10"}});
    Servis().State().SetVerdict("CEKA", R"("")");
    Servis().State().SetTotal("CEKA", "10");
    const struct {
        const char* naziv;
        const char* putanja;
        const char* linija;
    } slucajevi[] = {
        {"takings", "/sinhro/pazarTotal", "Server nije vratio koliko je preneto pazara za guid: CEKA ("},
        {"statuses", "/sinhro/provera", "Neuspeh pri slanju racuna za proveru na Pelorin API."},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.naziv);
        Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET GRESKA = 152 WHERE GUID_SLANJA = 'PALO';");
        Servis().SetReply(s.putanja, fakes::Reply::With(500, "{}"));
        const std::size_t oznaka = O().Log().Mark();
        EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());
        EXPECT_EQ(Dnevnik(), (std::vector<std::string>{"CEKA 2 -", "PALO 352 -"}));
        const auto linije = O().Log().Texts(oznaka);
        EXPECT_TRUE(std::any_of(linije.begin(), linije.end(),
                                [&](const std::string& l) { return l.rfind(s.linija, 0) == 0; }));
        Servis().ClearReply(s.putanja);
    }
    EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());
    EXPECT_EQ(Dnevnik(), (std::vector<std::string>{"CEKA 0 10.0000", "PALO 352 -"}));
}

// Tries are counted per day and warehouse from the rows at 300 and more: a day with
// two is withdrawn once more, a day with three parks its batch (+1000), its line naming
// it. A parked batch whose receipts are marked sent, and of which the centre holds every
// receipt, stays at the service with them; one whose receipts are not marked is deleted
// there and they go back to unsent, as its day goes again. A -1 left open for more than
// six hours is withdrawn too.
TEST_F(PaketiTest, TheThirdFailedTryOfADayParksItsBatch) {
    Lokalno("INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA) VALUES "
            "(901, CURRENT_DATE - 5, 12, 352);\n"
            "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA) VALUES "
            "(902, CURRENT_DATE - 5, 13, 1300);\n"
            "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA) VALUES "
            "(903, CURRENT_DATE - 6, 12, 351);\n"
            "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA) VALUES "
            "(904, CURRENT_DATE - 6, 12, 353);\n"
            "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA) VALUES "
            "(905, CURRENT_DATE - 6, 12, 300);");
    Dodaj({{"DRUGI", 152, "1", "CURRENT_DATE - 5"},
           {"TRECI", 151, "1", "CURRENT_DATE - 6"},
           {"TRECI-POSLAT", 152, "1", "CURRENT_DATE - 6"},
           {"STARI", -1, "1", "CURRENT_DATE - 7", "CURRENT_TIMESTAMP - 0.3"},
           {"SVEZ", -1, "1", "CURRENT_DATE - 7", "CURRENT_TIMESTAMP - 0.2"},
           {"STARI-PARKIRAN", -1, "1", "CURRENT_DATE - 6", "CURRENT_TIMESTAMP - 1"}});
    Lokalno("UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'D' WHERE GUID_SLANJA = 'TRECI-POSLAT';");
    O().Central().RunSql("INSERT INTO TBLNOVCANO (IDNOVCANO, GUID_SLANJA) VALUES (1, 'TRECI-POSLAT');\nCOMMIT;");
    const std::size_t oznaka = O().Log().Mark();

    EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());

    EXPECT_EQ(Kolona("SELECT GUID_SLANJA || ' ' || GRESKA FROM FISKALNA_DNEVNIK_SLANJA WHERE GUID_SLANJA > '' "
                     "ORDER BY ID"),
              (std::vector<std::string>{"DRUGI 352", "TRECI 1151", "TRECI-POSLAT 1152", "STARI 300", "SVEZ -1",
                                        "STARI-PARKIRAN 1199"}));
    EXPECT_EQ(Racuni(), (std::vector<std::string>{"DRUGI N", "TRECI N", "TRECI-POSLAT D", "STARI N", "SVEZ P",
                                                  "STARI-PARKIRAN N"}));
    EXPECT_EQ(Obrisani(), (std::vector<std::string>{"DRUGI", "STARI", "STARI-PARKIRAN", "TRECI"}));
    std::vector<std::string> previse;
    for (const std::string& l : O().Log().Texts(oznaka))
        if (l.rfind("Datum ima previse pokusaja: ", 0) == 0) previse.push_back(l.substr(l.rfind(' ') + 1));
    std::sort(previse.begin(), previse.end());
    EXPECT_EQ(previse, (std::vector<std::string>{"STARI-PARKIRAN", "TRECI", "TRECI-POSLAT"}));

    // Withdrawn rows leave the clean-up: a second run asks the service for nothing.
    const std::size_t zahteva = Servis().Requests().size();
    EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());
    EXPECT_EQ(Servis().Requests().size(), zahteva);
}

// A warehouse's first failed batch of a day on which another warehouse failed three
// times is withdrawn like any first failure, its receipts back to unsent: the other's
// tries are not its own.
TEST_F(PaketiTest, AnotherWarehousesTriesDoNotParkABatch) {
    TriPokusaja(13);
    Dodaj({{"PRVI", 151, "1"}});
    Lokalno("UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'D' WHERE GUID_SLANJA = 'PRVI';");

    EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());

    EXPECT_EQ(Dnevnik().front(), "PRVI 351 -");
    EXPECT_EQ(Racuni(), std::vector<std::string>{"PRVI N"});
    EXPECT_EQ(Obrisani(), std::vector<std::string>{"PRVI"});
}

// A day's batch parked after its fourth try stays at the service, its receipts sent, only
// while the centre holds receipts of it (its takings may differ). One the centre holds
// none of is deleted at the service like any other, and receipts that the insert's
// answer marked sent go back to unsent: the status counts the day, and the day goes again
// an hour after its last batch started, each run naming it. One whose receipts the insert
// never marked takes the same road, whatever the centre holds of it.
TEST_F(PaketiTest, AParkedBatchStaysSentOnlyWhileTheCentreHoldsIt) {
    const struct {
        const char* guid;
        int greska;
        const char* stanje;  // of its receipt
        bool centarDrzi;
        const char* dnevnik;
        const char* racun;
        bool odlozen;  // its day waits for the hour
    } slucajevi[] = {
        {"DRZI-DRUGI-PAZAR", 152, "D", true, "DRZI-DRUGI-PAZAR 1152", "DRZI-DRUGI-PAZAR D", false},
        {"DRZI-NP", 151, "D", true, "DRZI-NP 1151", "DRZI-NP D", false},
        {"NEPOSLAT", 153, "P", false, "NEPOSLAT 1153", "NEPOSLAT N", true},
        {"NEPOSLAT-DRZI", 153, "P", true, "NEPOSLAT-DRZI 1153", "NEPOSLAT-DRZI N", true},
        // The oldest days: the next run would take them first.
        {"NP-NISTA", 151, "D", false, "NP-NISTA 1151", "NP-NISTA N", true},
        {"PAZAR-NULA", 152, "D", false, "PAZAR-NULA 1152", "PAZAR-NULA N", true},
    };
    std::vector<Paket> paketi;
    std::string pokusaji, centralno;
    std::vector<std::string> dnevnik, racuni, obrisani, neposlati, odlozeni, ponovo, svi;
    int dan = 10, id = 0;
    for (const auto& s : slucajevi) {
        const std::string datum = "CURRENT_DATE - " + std::to_string(++dan);
        paketi.push_back({s.guid, s.greska, "1", datum});
        for (int i = 0; i < 3; ++i)
            pokusaji += "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA) VALUES (" +
                        std::to_string(800 + ++id) + ", " + datum + ", 12, 351);\n";
        if (s.centarDrzi)
            centralno += "INSERT INTO TBLNOVCANO (IDNOVCANO, GUID_SLANJA) VALUES (" + std::to_string(id) + ", '" +
                         s.guid + "');\n";
        dnevnik.push_back(s.dnevnik);
        racuni.push_back(s.racun);
        const std::string naziv =
            platform::DateToStr(platform::DateTime(platform::DateTime::Today().Days() - dan)) + " magacin: 12";
        svi.push_back(naziv);
        if (!s.centarDrzi || std::string(s.stanje) == "P") obrisani.push_back(s.guid);
        if (std::string(s.racun).back() != 'D') neposlati.push_back(naziv);
        if (s.odlozen) {
            odlozeni.push_back("Dan koji centrala nema ceka sat od poslednjeg slanja: " + naziv);
            ponovo.push_back("Dan koji centrala nema ponovo ide na slanje: " + naziv);
        }
    }
    Lokalno(pokusaji);
    Dodaj(paketi);
    for (const auto& s : slucajevi)
        Lokalno(std::string("UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = '") + s.stanje + "' WHERE GUID_SLANJA = '" +
                s.guid + "';");
    O().Central().RunSql(centralno + "COMMIT;");
    std::sort(obrisani.begin(), obrisani.end());
    const auto redom = [](std::vector<std::string> v) {
        std::reverse(v.begin(), v.end());  // the oldest day first
        return v;
    };
    // The days still to send, as the status counts them, and the day the next run takes.
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    const auto dani = [&](db::DataSet& skup) {
        skup.Close();
        skup.ParamByName("dan").SetAsInteger(0);
        std::vector<std::string> nazivi;
        for (skup.Open(); !skup.Eof(); skup.Next())
            nazivi.push_back(platform::DateToStr(skup.FieldByName("DATUMDPO").AsDateTime()) +
                             " magacin: " + skup.FieldByName("sifra_magacina").AsString());
        skup.Close();
        // Only the cases' days: the shop has one of its own besides.
        std::erase_if(nazivi, [&](const std::string& n) { return std::find(svi.begin(), svi.end(), n) == svi.end(); });
        return nazivi;
    };
    const auto kriticne = [&](std::size_t oznaka, const std::string& pocetak) {
        std::vector<std::string> linije;
        for (const auto& unos : O().Log().Entries(oznaka))
            if (unos.level == "Critical" && unos.text.rfind(pocetak, 0) == 0) linije.push_back(unos.text);
        return linije;
    };
    std::size_t oznaka = O().Log().Mark();

    EXPECT_TRUE(m.ProveriProdaju());

    EXPECT_EQ(Kolona("SELECT GUID_SLANJA || ' ' || GRESKA FROM FISKALNA_DNEVNIK_SLANJA WHERE GUID_SLANJA > '' "
                     "ORDER BY ID"),
              dnevnik);
    EXPECT_EQ(Racuni(), racuni);
    EXPECT_EQ(Obrisani(), obrisani);
    EXPECT_EQ(dani(m.cdsRazuniZaSlanjeTotal), redom(neposlati));
    // A day that has not failed goes before every day of a parked batch: the shop's own
    // first; once it is sent, the cases' days.
    m.cdsRazuniZaSlanje.Close();
    m.cdsRazuniZaSlanje.ParamByName("dan").SetAsInteger(0);
    m.cdsRazuniZaSlanje.Open();
    const std::string prvi = platform::DateToStr(m.cdsRazuniZaSlanje.FieldByName("DATUMDPO").AsDateTime()) +
                             " magacin: " + m.cdsRazuniZaSlanje.FieldByName("sifra_magacina").AsString();
    m.cdsRazuniZaSlanje.Close();
    EXPECT_EQ(std::count(svi.begin(), svi.end(), prvi), 0) << prvi;
    // Of the two whose hour is over, the one tried longest ago.
    Lokalno("UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'D' WHERE IDZ < 500;\n"
            "UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_POCETKA = DATEADD(-61 MINUTE TO VREME_POCETKA) "
            "WHERE GUID_SLANJA STARTING WITH 'NEPOSLAT';\n"
            "UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_POCETKA = DATEADD(-10 MINUTE TO VREME_POCETKA) "
            "WHERE GUID_SLANJA = 'NEPOSLAT-DRZI';");
    EXPECT_EQ(dani(m.cdsRazuniZaSlanje), std::vector<std::string>{redom(neposlati).at(2)})
        << "the two days still within their hour wait";
    EXPECT_EQ(kriticne(oznaka, "Dan koji centrala nema "), redom(odlozeni));
    EXPECT_EQ(kriticne(oznaka, "Centrala nema nijedan racun paketa, dan se ponovo salje: ").size(), 2u);

    // An hour on, the days go again, the oldest first.
    Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET VREME_POCETKA = DATEADD(-61 MINUTE TO CURRENT_TIMESTAMP);");
    oznaka = O().Log().Mark();
    EXPECT_TRUE(m.ProveriProdaju());
    EXPECT_EQ(kriticne(oznaka, "Dan koji centrala nema "), redom(ponovo));
    EXPECT_EQ(dani(m.cdsRazuniZaSlanje), std::vector<std::string>{redom(neposlati).at(0)});
    EXPECT_EQ(dani(m.cdsRazuniZaSlanjeTotal), redom(neposlati));
    EXPECT_EQ(Obrisani(), obrisani) << "a parked batch is asked about once";
}

// Receipts of a parked batch the centre does not hold that cannot be set back to unsent
// stop the run before anything of the log is written: the batch stays failed, which
// keeps its day from being chosen, and the next run withdraws it once they can be.
TEST_F(PaketiTest, AParkedBatchWhoseReceiptsCannotBeSetBackStaysFailedForTheNextRun) {
    TriPokusaja(12);
    Dodaj({{"NP-NISTA", 151, "1"}});
    Lokalno("UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'D' WHERE GUID_SLANJA = 'NP-NISTA';\n"
            "CREATE EXCEPTION NE_MOZE 'zakljucano';\nSET TERM ^ ;\nCREATE TRIGGER ZABRANA FOR MP_FISK_Z BEFORE UPDATE "
            "AS BEGIN IF (NEW.POSLATOUKNJIGOVODSTVO = 'N') THEN EXCEPTION NE_MOZE; END^\nSET TERM ; ^");
    const auto paket = [&] {
        return Kolona("SELECT GUID_SLANJA || ' ' || GRESKA FROM FISKALNA_DNEVNIK_SLANJA WHERE GUID_SLANJA > ''");
    };

    EXPECT_ANY_THROW(dm_slanje_prodajeAPI->ProveriProdaju());
    EXPECT_EQ(paket(), std::vector<std::string>{"NP-NISTA 151"});
    EXPECT_EQ(Racuni(), std::vector<std::string>{"NP-NISTA D"});

    Lokalno("DROP TRIGGER ZABRANA;");
    EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());
    EXPECT_EQ(paket(), std::vector<std::string>{"NP-NISTA 1151"});
    EXPECT_EQ(Racuni(), std::vector<std::string>{"NP-NISTA N"});
    EXPECT_TRUE(Servis().State().HeldGuids().empty());
}

// A delete the service refuses stops the run before anything of the log is written, so
// that the next run asks again; a row changed behind the clean-up's back is named and
// the apply writes nothing of that pass.
TEST_F(PaketiTest, ARefusedDeleteStopsTheRunAndARowChangedMeanwhileIsNamed) {
    Dodaj({{"ODBIJEN", 152, "1"}});
    Servis().SetReply("/sinhro/brisiPazar", fakes::Reply::With(500, "{}"));
    EXPECT_THROW(dm_slanje_prodajeAPI->ProveriProdaju(), std::runtime_error);
    EXPECT_EQ(Dnevnik(), std::vector<std::string>{"ODBIJEN 152 -"});
    EXPECT_EQ(Racuni(), std::vector<std::string>{"ODBIJEN P"});

    Servis().ClearReply("/sinhro/brisiPazar");
    Servis().OnRequest([&](const fakes::RecordedRequest& zahtev) {
        if (zahtev.path == "/sinhro/brisiPazar")
            Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET GRESKA = 153 WHERE GUID_SLANJA = 'ODBIJEN';");
    });
    const std::size_t oznaka = O().Log().Mark();
    EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());
    Servis().OnRequest(nullptr);
    EXPECT_EQ(Dnevnik(), std::vector<std::string>{"ODBIJEN 153 -"});
    const auto linije = O().Log().Texts(oznaka);
    EXPECT_TRUE(std::any_of(linije.begin(), linije.end(), [](const std::string& l) {
        return l.rfind("Tdm_slanje_prodaje cdsGreske: nije upisano stanje za GUID: ODBIJEN", 0) == 0;
    }));

    EXPECT_TRUE(dm_slanje_prodajeAPI->ProveriProdaju());
    EXPECT_EQ(Dnevnik(), std::vector<std::string>{"ODBIJEN 353 -"}) << "the changed row is withdrawn by the next run";
}

}  // namespace
}  // namespace test_moduli
