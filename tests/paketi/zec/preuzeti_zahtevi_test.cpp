// The record of the maintenance requests taken, over its file in a state folder of the
// test's own: what a later start does with a request that an earlier one took, answered
// or never began; a returned copy held for the run of this start; answered entries that
// go once nothing handed back can come; and a record that cannot be trusted or written,
// which lets a redelivered request run once more at most.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "paketi/zec/preuzeti_zahtevi.h"
#include "paketi/zec/zapis_preuzetih.h"
#include "support/env_setting.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

using Odluka = PreuzetiZahtevi::Odluka;

const std::string kUpload = "3:tip11:uploadFiles";
const std::string kDrugi = "3:tip8:uploadDb";
const std::string kTreci = "3:tip6:update";

class PreuzetiZahteviTest : public ::testing::Test {
protected:
    static PreuzetiZahtevi Start() { return PreuzetiZahtevi(zapis_preuzetih::Putanja()); }
    std::string Folder() const { return stanje.Path() + "/DrelmoZahtevi"; }

    test_support::TempFolder stanje;
    test_support::EnvSetting stanjeEnv{"KOLVIRA_STATE", stanje.Path()};
    test_support::EnvSetting logEnv{"KOLVIRA_LOG_FOLDER", stanje.Path() + "/log"};
};

// What the earlier start did with the request, and what the next start does with it.
TEST_F(PreuzetiZahteviTest, ALaterStartKnowsWhatAnEarlierOneTookAndWhatItAnswered) {
    struct Slucaj {
        const char* kako;
        std::function<void(PreuzetiZahtevi&)> ranije;
        bool ponovo;
        std::vector<Odluka> potom;  // at each delivery that follows, all redelivered but the first
    };
    const auto uzet = [](PreuzetiZahtevi& z) { ASSERT_EQ(z.Preuzmi(kUpload, false, 1).odluka, Odluka::Pokreni); };
    const auto odgovoren = [](PreuzetiZahtevi& z) {
        EXPECT_TRUE(z.Odgovoren(z.Preuzmi(kUpload, false, 1).oznaka).tokeni.empty());
    };
    const auto potvrdjen = [](PreuzetiZahtevi& z) {
        const auto oznaka = z.Preuzmi(kUpload, false, 1).oznaka;
        z.Odgovoren(oznaka);
        z.Potvrdjen(oznaka);
    };
    const std::vector<Slucaj> slucajevi = {
        {"dropped before its run", [](PreuzetiZahtevi&) {}, true, {Odluka::Pokreni}},
        {"began, never answered", uzet, true, {Odluka::JosJednom, Odluka::VecZavrsen}},
        {"began, and sent again on purpose", uzet, false, {Odluka::Pokreni}},
        {"answered, its acknowledgement lost", odgovoren, true, {Odluka::VecZavrsen}},
        {"answered, and sent again on purpose", odgovoren, false, {Odluka::Pokreni}},
        {"answered and acknowledged, sent again and dropped before its run", potvrdjen, true, {Odluka::Pokreni}},
        {"answered, its acknowledgement lost, sent again on purpose, began, never answered",
         [&](PreuzetiZahtevi& z) {
             odgovoren(z);
             uzet(z);
         },
         true,
         {Odluka::JosJednom, Odluka::VecZavrsen}},
    };
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.kako);
        std::filesystem::remove_all(Folder());
        {
            PreuzetiZahtevi ranije = Start();
            slucaj.ranije(ranije);
        }
        PreuzetiZahtevi sledeci = Start();
        bool ponovo = slucaj.ponovo;
        for (const Odluka odluka : slucaj.potom) {
            EXPECT_EQ(sledeci.Preuzmi(kUpload, ponovo, 2).odluka, odluka);
            ponovo = true;
        }
        // Another request is no concern of the record's entries.
        EXPECT_EQ(sledeci.Preuzmi(kDrugi, true, 3).odluka, Odluka::Pokreni);
    }
    EXPECT_EQ(std::filesystem::status(Folder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// Handed back while its run goes on: each returned delivery waits for that run's answer,
// and one that comes after it is acknowledged. Two sent on purpose both run.
TEST_F(PreuzetiZahteviTest, AReturnedCopyIsHeldForTheRunThatGoesOnAndAcknowledgedWithItsAnswer) {
    PreuzetiZahtevi zapis = Start();
    const auto prvi = zapis.Preuzmi(kUpload, false, 1);
    ASSERT_EQ(prvi.odluka, Odluka::Pokreni);
    // Each handed back over a connection of its own; the latest one's tells whether
    // the acknowledgement of the answer reaches the broker's copy.
    const auto druga = std::make_shared<int>(2), treca = std::make_shared<int>(3);
    EXPECT_EQ(zapis.Preuzmi(kUpload, true, 2, druga).odluka, Odluka::Zadrzan);
    EXPECT_EQ(zapis.Preuzmi(kUpload, true, 3, treca).odluka, Odluka::Zadrzan);
    EXPECT_EQ(zapis.Preuzmi(kUpload, false, 4).odluka, Odluka::Pokreni);
    const auto zadrzani = zapis.Odgovoren(prvi.oznaka);
    EXPECT_EQ(zadrzani.tokeni, (std::vector<int>{2, 3}));
    EXPECT_EQ(zadrzani.veza.lock(), treca);
    EXPECT_EQ(zapis.Preuzmi(kUpload, true, 5).odluka, Odluka::Zadrzan) << "the second run still goes on";
}

// Once the broker can hand back nothing taken before, an answered entry goes, here and
// for a later start: an identical request handed back after that is a repeat that a stop
// dropped, and runs. A run that goes on, and one that an earlier start began and never
// answered, keep theirs.
TEST_F(PreuzetiZahteviTest, AnsweredEntriesGoOnceNothingHandedBackCanCome) {
    {
        PreuzetiZahtevi ranije = Start();
        ranije.Odgovoren(ranije.Preuzmi(kUpload, false, 1).oznaka);
        ASSERT_EQ(ranije.Preuzmi(kDrugi, false, 2).odluka, Odluka::Pokreni);
    }
    PreuzetiZahtevi zapis = Start();
    ASSERT_EQ(zapis.Preuzmi(kTreci, false, 3).odluka, Odluka::Pokreni);
    zapis.NistaSeNeVraca();
    EXPECT_EQ(zapis.Preuzmi(kTreci, true, 4).odluka, Odluka::Zadrzan);
    PreuzetiZahtevi sledeci = Start();
    EXPECT_EQ(sledeci.Preuzmi(kUpload, true, 5).odluka, Odluka::Pokreni);
    EXPECT_EQ(sledeci.Preuzmi(kDrugi, true, 6).odluka, Odluka::JosJednom);
}

// A record that cannot be trusted, or written: a redelivered request it does not know
// may have run in an earlier start, so it runs once more, acknowledged first; one not
// redelivered runs. A record replaced by this start is read whole by the next one.
TEST_F(PreuzetiZahteviTest, ARecordThatCannotBeTrustedOrWrittenLetsARedeliveredRequestRunOnceMoreAtMost) {
    const passwd* nobody = ::getpwnam("nobody");
    struct Slucaj {
        const char* kako;
        std::function<void(const std::string& fajl)> pokvari;
        bool punDisk;
    };
    const std::vector<Slucaj> slucajevi = {
        {"not whole",
         [](const std::string& f) { test_support::WriteFile(f, "kolvira preuzeti zahtevi 1\np 7 900\nuploadFiles\n"); },
         false},
        {"not this program's", [](const std::string& f) { test_support::WriteFile(f, "nesto\n"); }, false},
        {"a symbolic link", [](const std::string& f) { std::filesystem::create_symlink("/etc/passwd", f); }, false},
        {"another user's file",
         [nobody](const std::string& f) {
             test_support::WriteFile(f, "kolvira preuzeti zahtevi 1\n");
             ASSERT_EQ(::chown(f.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
         },
         false},
        {"a full disk", [](const std::string&) {}, true},
    };
    for (const Slucaj& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.kako);
        if (std::string(slucaj.kako).find("another user") != std::string::npos &&
            (::geteuid() != 0 || nobody == nullptr))
            continue;
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directories(Folder());
        std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all);
        const std::string fajl = zapis_preuzetih::Putanja();
        slucaj.pokvari(fajl);
        {
            std::optional<test_support::FileSizeLimit> punDisk;
            if (slucaj.punDisk) punDisk.emplace(16);
            PreuzetiZahtevi zapis = Start();
            EXPECT_EQ(zapis.Preuzmi(kUpload, true, 1).odluka, Odluka::JosJednom);
            EXPECT_EQ(zapis.Preuzmi(kUpload, true, 2).odluka, Odluka::VecZavrsen);
            EXPECT_EQ(zapis.Preuzmi(kDrugi, false, 3).odluka, Odluka::Pokreni);
        }
        if (slucaj.punDisk) continue;
        // Replaced whole: the next start knows both.
        EXPECT_EQ(std::filesystem::symlink_status(fajl).type(), std::filesystem::file_type::regular);
        PreuzetiZahtevi sledeci = Start();
        EXPECT_EQ(sledeci.Preuzmi(kUpload, true, 4).odluka, Odluka::VecZavrsen);
        EXPECT_EQ(sledeci.Preuzmi(kDrugi, true, 5).odluka, Odluka::JosJednom);
    }
    EXPECT_EQ(test_support::ReadFile("/etc/passwd").find("kolvira"), std::string::npos);
}

}  // namespace
