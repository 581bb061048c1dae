/*
 * Checks the text that the error-logging calls write to the central log. Each dump is framed by
 * "-pocetak-" and "-kraj-" and carries the caller's title and a header with the time, dataset
 * name, worker or service, and the error message. An open dataset adds one line with the current
 * row's fields. Some dumps add a trailing "Greska: ... time" line after the frame. The worker
 * record and module registration are global settings that the tests set before logging and the
 * fixture clears afterwards.
 */
#include "services/logovanje_gresaka.h"

#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include <gmock/gmock.h>

#include "services/moduli_aplikacije.h"
#include "services/procesne_vrednosti.h"
#include "support/services/baza_veresije.h"
#include "support/shop.h"

namespace {

using Tekstovi = std::vector<std::string>;

class LogovanjeGresakaTest : public ::testing::Test {
protected:
    // The worker record and the module registration keep raw pointers to datasets owned by a test
    // body, so both are cleared before another test can log through them.
    void TearDown() override {
        PostaviSlogRadnika(nullptr);
        OdjaviModul(this);
    }

    // The texts of the central log's daily lines, without their "date - time - level - ".
    Tekstovi Zapisano() const {
        Tekstovi tekstovi;
        for (const auto& linija : test_support::ReadLines(shop.Log().Path())) {
            // Each line starts with 21 characters of date and time, followed by the 14 characters
            // of " - Critical - ", so the text begins at offset 35.
            EXPECT_EQ(linija.find(" - Critical - "), 21u) << linija;
            tekstovi.push_back(linija.substr(35));
        }
        return tekstovi;
    }

    // The worker record of the local database module: RADNIK "Ana".
    std::unique_ptr<db::DataSet> SlogRadnika() {
        // RDB$DATABASE has exactly one row, so the record holds one row whose "radnik" is "Ana",
        // shown in the headers as "-Radnik: Ana".
        auto cdsR = std::make_unique<db::DataSet>(b.konekcija, "cdsR");
        cdsR->SetSql("SELECT 'Ana' AS \"radnik\" FROM RDB$DATABASE");
        cdsR->Open();
        return cdsR;
    }

    // No databases, central service or config are set up; the tests use only the shop's log and
    // its debug marker.
    test_support::Shop shop{{.databases = test_support::ShopDatabases::None, .centralService = false, .config = false}};
    BazaVeresije b;
    const platform::DatabaseError greska{"violation of PRIMARY KEY constraint"};
    // Same text as the error, because the headers quote the error's message.
    const std::string poruka = "violation of PRIMARY KEY constraint";
    // Matches a "dd.mm.yyyy hh:mm:ss" timestamp, which is why the headers are compared as
    // patterns.
    const std::string vreme = R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)";
};

// regex_match must cover the whole line, so any extra text before or after fails the match.
MATCHER_P(Odgovara, oblik, "") { return std::regex_match(arg, std::regex(oblik)); }

TEST_F(LogovanjeGresakaTest, DatasetDumpsWriteTheirFramesFieldByField) {
    shop.DebugMarker(true);
    auto cdsR = SlogRadnika();
    PostaviSlogRadnika(cdsR.get());
    auto set = b.Veresije("cdsSinMagD");
    set->First();
    set->Next();  // ID 2: VREME is NULL
    // The worker dumps below begin their header with this module name, directly followed by the
    // time.
    RegistrujModul(this, "TDM_PROVERA_BAZE", {{set.get(), nullptr}});
    // Each field is written as "NAME = value ; " in column order, with a NULL as nothing between
    // "=" and ";".
    const std::string polja = "ID = 2 ; NAZIV = drugi ; IZNOS = 20.00 ; VREME =  ; POSLATO = 0 ; ";

    LogujGreskuObjekta(*set, greska, "Greska TDM_PROVERA_BAZE::cdsSinMagDPostError ");
    LogujGreskuDataSeta(*set, greska, db::UpdateKind::Modify, "Greska reconcile");
    LogujGreskuRadnika(*set, greska, "Greska radnika 1", 1);
    LogujGreskuRadnika(*set, greska, "Greska radnika 0", 0);

    using ::testing::ElementsAre;
    using ::testing::Eq;
    const Tekstovi t = Zapisano();
    // 22 = 6 + 5 + 6 + 5: the object dump and the worker dump with 1 add the trailing line; the
    // reconcile dump and the worker dump with 0 do not.
    ASSERT_EQ(t.size(), 22u);
    const auto deo = [&t](std::size_t od, std::size_t broj) {
        return Tekstovi(t.begin() + static_cast<std::ptrdiff_t>(od),
                        t.begin() + static_cast<std::ptrdiff_t>(od + broj));
    };
    const std::string radnik = " - DataSet: cdsSinMagD -Radnik: Ana - Greska: " + poruka;
    EXPECT_THAT(deo(0, 6), ElementsAre(Eq("-pocetak-"), Eq("Greska TDM_PROVERA_BAZE::cdsSinMagDPostError "),
                                       Odgovara(vreme + radnik), Eq(polja), Eq("-kraj-"),
                                       Odgovara("Greska: " + poruka + " " + vreme)));
    // The reconcile dump names the service instead of the worker.
    EXPECT_THAT(deo(6, 5),
                ElementsAre(Eq("-pocetak-"), Eq("Greska reconcile"),
                            Odgovara(vreme + " - DataSet: cdsSinMagD -Servis: Vivazavova - Greska: " + poruka),
                            Eq(polja), Eq("-kraj-")));
    EXPECT_THAT(deo(11, 6),
                ElementsAre(Eq("-pocetak-"), Eq("Greska radnika 1"), Odgovara("TDM_PROVERA_BAZE" + vreme + radnik),
                            Eq(polja), Eq("-kraj-"), Odgovara("Greska: " + poruka + " " + vreme)));
    EXPECT_THAT(deo(17, 5), ElementsAre(Eq("-pocetak-"), Eq("Greska radnika 0"),
                                        Odgovara("TDM_PROVERA_BAZE" + vreme + radnik), Eq(polja), Eq("-kraj-")));
}

TEST_F(LogovanjeGresakaTest, ClosedDatasetUnownedAndWithoutWorkerRecordGivesNoFieldLineAndEmptyNames) {
    // Never opened, so no field line is written, and with no name the header shows "DataSet: "
    // followed by nothing.
    db::DataSet zatvoren(b.konekcija);  // no name, never opened
    auto prazanR = std::make_unique<db::DataSet>(b.konekcija, "cdsR");
    // ID < 0 selects no rows, so the worker record is open but empty, and the worker name comes
    // out empty.
    prazanR->SetSql("SELECT NAZIV AS RADNIK FROM VERESIJA WHERE ID < 0");
    prazanR->Open();

    LogujGreskuObjekta(zatvoren, greska, "bez radnika");
    PostaviSlogRadnika(prazanR.get());
    LogujGreskuRadnika(zatvoren, greska, "prazan slog", 0);

    using ::testing::ElementsAre;
    using ::testing::Eq;
    EXPECT_THAT(Zapisano(), ElementsAre(Eq("-pocetak-"), Eq("bez radnika"),
                                        Odgovara(vreme + " - DataSet:  -Radnik:  - Greska: " + poruka), Eq("-kraj-"),
                                        Eq("-pocetak-"), Eq("prazan slog"),
                                        Odgovara(vreme + " - DataSet:  -Radnik:  - Greska: " + poruka), Eq("-kraj-")));
}

TEST_F(LogovanjeGresakaTest, ServiceDumpWithAndWithoutTheDebugMarker) {
    // Service dumps have no dataset part and name the worker "srv"; only the dump written with the
    // debug marker on gets the trailing line.
    LogujGreskuServisa(greska, "Greska servisa");
    shop.DebugMarker(true);
    LogujGreskuServisa(greska, "Greska servisa");

    using ::testing::ElementsAre;
    using ::testing::Eq;
    const std::string treca = vreme + " -Radnik: srv - Greska: " + poruka;
    EXPECT_THAT(Zapisano(), ElementsAre(Eq("-pocetak-"), Eq("Greska servisa"), Odgovara(treca), Eq("-kraj-"),
                                        Eq("-pocetak-"), Eq("Greska servisa"), Odgovara(treca), Eq("-kraj-"),
                                        Odgovara("Greska: " + poruka + " " + vreme)));
}

TEST_F(LogovanjeGresakaTest, CentralLogPastTheLimitMovesToTheBackup) {
    auto set = b.Veresije();
    // Each case fills the log to exactly the limit of its kind of dump, or one byte past it:
    // 900000 bytes for dataset dumps and 1200 for service dumps.
    const struct {
        const char* opis;
        std::size_t velicina;
        bool servis;
        bool premesten;
    } slucajevi[] = {
        {"dataset dump at the limit", 900000, false, false},
        {"dataset dump past the limit", 900001, false, true},
        {"service dump at the limit", 1200, true, false},
        {"service dump past the limit", 1201, true, true},
    };
    for (const auto& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.opis);
        // "stara rezerva" is 13 bytes, which is the backup's size whenever the log is not moved.
        test_support::WriteFile(LogFajlBackup(), "stara rezerva");
        test_support::WriteFile(LogFajl(), std::string(slucaj.velicina, 'x'));
        if (slucaj.servis)
            LogujGreskuServisa(greska, "naslov");
        else
            LogujGreskuRadnika(*set, greska, "naslov", 0);
        // After a move, no central log file remains, and the backup holds the whole old log, for
        // example 900001 bytes in the second case.
        EXPECT_EQ(std::filesystem::exists(LogFajl()), !slucaj.premesten);
        EXPECT_EQ(test_support::ReadFile(LogFajlBackup()).size(), slucaj.premesten ? slucaj.velicina : 13u);
    }
    std::filesystem::remove(LogFajl());
    std::filesystem::remove(LogFajlBackup());
    // With neither file present, a service dump creates no backup.
    LogujGreskuServisa(greska, "bez centralnog loga");
    EXPECT_FALSE(std::filesystem::exists(LogFajlBackup()));
}

}  // namespace
