// The start-up checks: refusals in their order and with their texts, and a full start.
#include <signal.h>

#include <filesystem>

#include "platform/exception.h"
#include "platform/process_start.h"
#include "services/globalne_vrednosti.h"
#include "support/glavna/shell_test.h"

namespace glavna_test {
namespace {

// Each test builds a fresh form through Napravi and runs its start-up; the headless main thread is
// installed by a member initializer, so it is in place before any test body runs.
class FormCreateTest : public ShellTest {
protected:
    // The start-up runs on this test's thread, which is then the main thread.
    void Pokreni(PodesavanjaForme podesavanja = {}) {
        Napravi(std::move(podesavanja));
        forma->FormCreate();
    }

    // A refusal closes the form exactly once, through a request the window accepted and finished,
    // and it comes before the settings are read, so CitajPodesavanja must not have run.
    void OcekujOdbijanje() const {
        EXPECT_TRUE(forma->MustClose());
        EXPECT_EQ(forma->CloseRequested(), 1);
        EXPECT_EQ(prozor.prihvacenaZatvaranja, 1);
        EXPECT_EQ(prozor.zavrseno, 1);
        EXPECT_FALSE(forma->AutoRunning());
        EXPECT_EQ(moduli.Broj("CitajPodesavanja"), 0);
    }

    platform::HeadlessMainThread glavna_;
    // glavna_ is declared first, so it is built before Install receives its address; the comma
    // expression runs Install and leaves true in the flag.
    bool instaliran_ = (platform::MainThread::Install(&glavna_), true);
};

TEST_F(FormCreateTest, UnreadableIdentityRefusesWithTwoLinesAndNoBox) {
    // Pointing baza2006 at a database file that does not exist under the shop root, and dropping
    // the sinhro entry, makes the computer's identity unreadable.
    prodavnica.Dbx().Set("baza2006", "localhost/3050:" + prodavnica.Root() + "/nema.fdb").Remove("sinhro");
    prodavnica.WriteDbx();
    Pokreni();

    OcekujOdbijanje();
    const auto linije = prodavnica.Log().Lines();
    const auto prva = std::find_if(linije.begin(), linije.end(), [](const std::string& l) {
        return l.ends_with("Neuspeh pri citanju informacija o racunaru:");
    });
    // The error text must be on the very next line, so the header line and a line after it both
    // have to exist before that line is read.
    ASSERT_NE(prva, linije.end());
    ASSERT_NE(prva + 1, linije.end());
    EXPECT_NE((prva + 1)->find("Greska pri citanju iz baze"), std::string::npos) << *(prva + 1);
    EXPECT_TRUE(prozor.Poruke().empty());
}

TEST_F(FormCreateTest, ComputerNotAllowedIsRegisteredThenRefused) {
    // Without AllowReplication the computer is registered in TBLRACUNARI but not allowed to
    // synchronise, so the start-up refuses.
    Pokreni();

    OcekujOdbijanje();
    // The program shows the refused form once more, which closes it again: the closing
    // has run already.
    forma->FormShow();
    // The closing line is written once, although the form was shown again after the refusal.
    EXPECT_EQ(prodavnica.Log().CountEnding("Gasim aplikaciju pkolvira."), 1);
    EXPECT_EQ(prozor.zavrseno, 1);
    EXPECT_EQ(prozor.Poruke(), std::vector<std::string>{"Sinhronizacija nije omogucena na ovom racunaru!"});
    EXPECT_TRUE(prodavnica.Log().HasEnding("Sinhro nije ukljucen u TBLRACUNARI.SINHRO_DOZVOLJEN, stajem"));
    EXPECT_EQ(prodavnica.Local().QueryColumn(
                  "SELECT COUNT(*) FROM TBLRACUNARI WHERE GUID = '{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(START_DIR.Procitaj(), prodavnica.Base());
}

TEST_F(FormCreateTest, SecondCopyOfTheProgramRefusesWithoutALogLine) {
    prodavnica.AllowReplication();
    const std::string kopija = prodavnica.Root() + "/bin/kolvira-kopija";
    // Copies of sleep under the program's name stand for running copies; they get 30 seconds, so
    // they outlive the start-up, and they are killed right after it.
    std::filesystem::copy_file("/bin/sleep", kopija);
    std::vector<pid_t> kopije;
    platform::ProgramRun kopijaRadi;
    kopijaRadi.program = kopija;
    kopijaRadi.arguments = {"30"};
    for (int i = 0; i < 2; ++i) kopije.push_back(platform::StartDetached(kopijaRadi).pid);
    PodesavanjaForme podesavanja;
    podesavanja.nazivPrograma = "kolvira-kopija";
    Pokreni(podesavanja);
    for (const pid_t pid : kopije) kill(pid, SIGKILL);

    OcekujOdbijanje();
    EXPECT_EQ(prozor.Poruke(), std::vector<std::string>{"Program je vec pokrenut"});
    EXPECT_FALSE(prodavnica.Log().HasEnding("Program je vec pokrenut"));
}

TEST_F(FormCreateTest, UnreadableDescriptorsCloseAtTheFirstShow) {
    prodavnica.AllowReplication();
    prodavnica.Dbx().Remove("bat_2006").Remove("sinhro");
    prodavnica.WriteDbx();
    Pokreni();

    EXPECT_TRUE(forma->MustClose());
    // Here closing is only marked, not requested: the request waits for the first FormShow below.
    EXPECT_EQ(forma->CloseRequested(), 0);
    EXPECT_EQ(prozor.zatvaranja, 0);
    EXPECT_TRUE(prodavnica.Log().HasEnding("Greska pri citanju informacija o bazi"));
    EXPECT_TRUE(prodavnica.Log().HasEnding("Lokalna: "));
    EXPECT_TRUE(prodavnica.Log().HasEnding("Udaljena: Ne mogu da procitam podatke o bat_2006 iz dbxconnections.ini"));
    EXPECT_EQ(moduli.Broj("CitajPodesavanja"), 0);

    forma->FormShow();
    EXPECT_EQ(forma->CloseRequested(), 1);
    EXPECT_EQ(prozor.prihvacenaZatvaranja, 1);
    EXPECT_FALSE(forma->Snimak().prozorVidljiv);
}

// The reason to close, which the program entry writes to standard error, is what the
// log says.
TEST_F(FormCreateTest, UnreadableDescriptorsAreTheReasonToClose) {
    prodavnica.AllowReplication();
    prodavnica.Dbx().Remove("bat_2006");
    prodavnica.WriteDbx();
    Pokreni();

    EXPECT_EQ(forma->RazlogZatvaranja(),
              (std::vector<std::string>{"Greska pri citanju informacija o bazi", "Lokalna: ",
                                        "Udaljena: Ne mogu da procitam podatke o bat_2006 iz dbxconnections.ini"}));
}

TEST_F(FormCreateTest, TimingValuesOutOfRangeAreLoggedAndMended) {
    struct Slucaj {
        std::string pauza, sati;
        int ocekivanaPauza, ocekivaniSati;
        const char* linija;
    };
    // Empty or non-numeric values fall back to pause 5 and watchdog 1, and zero is kept; a
    // negative pause is kept and logged, while a negative watchdog, such as -1, is logged and
    // becomes 1.
    const Slucaj slucajevi[] = {
        {"", "", 5, 1, nullptr},
        {"abc", "7", 5, 7, nullptr},
        {"0", "0", 0, 0, nullptr},
        {"-2", "3", -2, 3, "sinhroPauzaMinute -2 je negativan, pauze nema"},
        {"4", "-1", 4, 1, "sinhroWatchdogSati -1 je negativan, uzimam 1"},
    };
    prodavnica.AllowReplication();
    for (const auto& s : slucajevi) {
        prodavnica.SetLoopTiming(s.pauza, s.sati);
        // Pokreni rebuilds the form each time, so every case starts from its own timing values.
        Pokreni();
        EXPECT_EQ(forma->SinhroPauzaMinute(), s.ocekivanaPauza) << s.pauza;
        EXPECT_EQ(forma->SinhroWatchdogSati(), s.ocekivaniSati) << s.sati;
        if (s.linija) {
            EXPECT_TRUE(prodavnica.Log().HasEnding(s.linija)) << s.linija;
        }
    }
}

TEST_F(FormCreateTest, SameCentralDatabaseInOtherLetterCaseSwitchesSynchronisationOff) {
    prodavnica.AllowReplication();
    std::string centralna = test_support::Shop::Reachable(prodavnica.Local());
    // Nine is the length of localhost, so the address differs from the local one only in letter
    // case.
    centralna.replace(centralna.find("localhost"), 9, "LOCALHOST");
    prodavnica.Dbx().Set("bat_2006", centralna).Remove("sinhro");
    prodavnica.WriteDbx();
    Pokreni();

    EXPECT_FALSE(forma->SyncPossible());
    EXPECT_FALSE(forma->MustClose());
    // Synchronisation goes off without closing the program, and the settings are still read once.
    EXPECT_EQ(moduli.Broj("CitajPodesavanja"), 1);
}

TEST_F(FormCreateTest, UnreadableSwitchesLeaveTheSendFlagsOffAndTheBrokerStopped) {
    prodavnica.AllowReplication();
    // The switches seam throws a database error, the kind an unknown column would cause.
    moduli.prekidaci = []() -> PrekidaciPoslova { throw platform::DatabaseError("Column unknown RABBIT"); };
    Pokreni();

    const auto linije = prodavnica.Log().Lines();
    EXPECT_TRUE(std::any_of(linije.begin(), linije.end(),
                            [](const std::string& l) { return l.find("Zec nije prosao: Column unknown RABBIT") != std::string::npos; }));
    EXPECT_FALSE(forma->PslPojedinacni() || forma->PslPazar() || forma->PslVeresija());
    // With the switches unread, PokreniDrelmo is never called.
    EXPECT_EQ(moduli.Broj("PokreniDrelmo"), 0);
}

}  // namespace
}  // namespace glavna_test
