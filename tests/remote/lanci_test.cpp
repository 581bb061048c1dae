// The two upload chains end to end against the loopback Firebird and FTP servers and
// the real 7za: their answers in order, the download notice, and what the uploaded
// archive holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "proc_lozinke.h"
#include "radnja.h"
#include "remote/lanci_uploada.h"
#include "services/helper.h"
#include "support/env_setting.h"
#include "support/services.h"

namespace {

using remote_test::Radnja;

// Collects what a chain reports. kraj keeps every (success, message) answer in the order it
// arrived, and download keeps each announced remote path. Primaoc captures this, so an Odgovori
// must outlive the chain it is given to.
struct Odgovori {
    std::vector<std::pair<bool, std::string>> kraj;
    std::vector<std::string> download;

    OdgovoriNaUpload Primaoc() {
        return {[this](bool uspeh, const std::string& poruka) { kraj.emplace_back(uspeh, poruka); },
                [this](const std::string& fajl) { download.push_back(fajl); }};
    }
};

TEST(LanciUploada, TheLogsGoUpStepByStepAndAreAnnounced) {
    Radnja radnja;
    TIBEWrapper izvrsilac;
    Odgovori odgovori;
    const auto& servisi = test_support::Services();
    remote_test::PosmatracKomandi posmatrac(servisi.fbPassword);
    UploadujLogove(izvrsilac, odgovori.Primaoc());
    EXPECT_TRUE(posmatrac.Zaustavi().empty());
    // Seven answers, one per step, all of them successes. A chain that stopped early would give a
    // shorter list.
    const std::vector<std::pair<bool, std::string>> ocekivano = {
        {true, "Zahtev za upload logova prihvacen"}, {true, "Direktorijum obrisan"}, {true, "Server log dohvacen"},
        {true, "Podesavanja dohvacena"}, {true, "Logovi dohvaceni"}, {true, "Fajlovi arhivirani"}, {true, "Upload ok"}};
    ASSERT_EQ(odgovori.kraj, ocekivano) << radnja.Log();
    ASSERT_EQ(odgovori.download.size(), 1U);
    const std::string& putanja = odgovori.download[0];
    // The announced path uses backslashes: the FTP root, the tax-number folder, then a name that
    // begins with "Logovi--" and ends with the date and the computer name.
    EXPECT_EQ(putanja.rfind(radnja.FtpKoren() + "\\101883562\\Logovi--", 0), 0U) << putanja;
    EXPECT_TRUE(putanja.ends_with("-" + THelper().DanasnjiDatum() + "-TEST-PC.7z")) << putanja;

    // The uploaded archive is unpacked to check its contents. The server log is named by date, and
    // in confQV.json both passwords are replaced with "***".
    test_support::TempFolder raspakovano;
    remote_test::Raspakuj(radnja, putanja, raspakovano.Path());
    EXPECT_TRUE(std::filesystem::exists(raspakovano.File("serverLog-" + THelper().DanasnjiDatum() + ".txt")));
    EXPECT_TRUE(std::filesystem::exists(raspakovano.File("podesavanje/settings.ini")));
    EXPECT_EQ(test_support::ReadFile(raspakovano.File("app.log")), "aplikacija\n");
    EXPECT_EQ(test_support::ReadFile(raspakovano.File("log/pelorin.log")), "prodaja\n");
    EXPECT_EQ(test_support::ReadFile(raspakovano.File("confQV.json")),
              radnja.Konfig({{"udaljeno.password", "***"}, {"zec.pass", "***"}}));
    // None of the three secrets may appear anywhere in the log.
    for (const std::string& tajna : {servisi.fbPassword, servisi.ftpPassword, std::string("Tajna-Zeca-77")}) {
        EXPECT_EQ(radnja.Log().find(tajna), std::string::npos);
    }
}

// A row written to the local database before the chain runs must come back from the restored
// backup as "5".
TEST(LanciUploada, TheDatabaseGoesUpAsABackupThatRestores) {
    Radnja radnja;
    radnja.lokalna.RunSql("create table u_arhivi (a integer); insert into u_arhivi values (5); commit;");
    TIBEWrapper izvrsilac;
    Odgovori odgovori;
    UploadujBazu(izvrsilac, odgovori.Primaoc());
    const std::vector<std::pair<bool, std::string>> ocekivano = {{true, "Zahtev za upload baze prihvacen"},
                                                                 {true, "Direktorijum obrisan"}, {true, "Baza bekapovana"},
                                                                 {true, "Fajlovi arhivirani"}, {true, "Upload ok"}};
    ASSERT_EQ(odgovori.kraj, ocekivano) << radnja.Log();
    ASSERT_EQ(odgovori.download.size(), 1U);

    EXPECT_EQ(remote_test::VratiBekap(radnja, odgovori.download[0], "select a from u_arhivi;"),
              std::vector<std::string>{"5"});
}

// Each block uses a fresh Radnja. The failing step's answer is false, and it is always the last
// answer of its chain.
TEST(LanciUploada, TheFirstFailingStepEndsTheChainWithItsAnswer) {
    {
        Radnja radnja;
        // Without the FB section, the third answer is the failure. Nothing is announced, and the
        // FTP folder stays empty.
        radnja.PisiKonfig({{"FB", ""}});  // no database settings: the server log cannot be fetched
        TIBEWrapper izvrsilac;
        Odgovori odgovori;
        UploadujLogove(izvrsilac, odgovori.Primaoc());
        EXPECT_EQ(odgovori.kraj, (std::vector<std::pair<bool, std::string>>{{true, "Zahtev za upload logova prihvacen"},
                                                                            {true, "Direktorijum obrisan"},
                                                                            {false, "Greska pri dohvatanju server loga"}}));
        EXPECT_TRUE(odgovori.download.empty());
        EXPECT_TRUE(std::filesystem::is_empty(radnja.FtpNaDisku()));
    }
    {
        Radnja radnja;
        // A missing 7za makes preparation fail, so the chain already stops at the second answer,
        // the folder clearing.
        const test_support::EnvSetting sedamZa("KOLVIRA_7ZA", "/nema/7za");
        TIBEWrapper izvrsilac;
        Odgovori odgovori;
        UploadujBazu(izvrsilac, odgovori.Primaoc());
        EXPECT_EQ(odgovori.kraj, (std::vector<std::pair<bool, std::string>>{{true, "Zahtev za upload baze prihvacen"},
                                                                            {false, "Greska pri brisanju direktorijuma"}}));
    }
    {
        Radnja radnja;
        // A missing FTP root lets four steps succeed. The fifth answer is the upload failure.
        radnja.PisiKonfig({{"udaljeno.FTPRoot", radnja.FtpKoren() + "/nema"}});
        TIBEWrapper izvrsilac;
        Odgovori odgovori;
        UploadujBazu(izvrsilac, odgovori.Primaoc());
        ASSERT_EQ(odgovori.kraj.size(), 5U);
        EXPECT_EQ(odgovori.kraj.back(), std::make_pair(false, std::string("Greska pri uploadu")));
        EXPECT_TRUE(odgovori.download.empty());
    }
}

// Fifty draws must give sixteen characters each: the eight-character prefix plus eight letters or
// digits. All fifty must be different.
TEST(LanciUploada, EachRequestDrawsANewName) {
    std::set<std::string> imena;
    for (int i = 0; i < 50; ++i) {
        const std::string naziv = NasumicanNaziv("Logovi--");
        ASSERT_EQ(naziv.size(), 16U);
        EXPECT_EQ(naziv.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 8), std::string::npos);
        imena.insert(naziv);
    }
    EXPECT_EQ(imena.size(), 50U);
}

}  // namespace
