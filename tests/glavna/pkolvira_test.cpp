// The real program in both its forms, headless and windowed (on Qt's offscreen
// platform), against the shop's databases and the fake central service: the automatic
// loop replicates the statements waiting on the server.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "db/statement.h"
#include "glavna/pkolvira_program.h"
#include "platform/places.h"
#include "platform/process_list.h"
#include "platform/process_start.h"
#include "support/env_setting.h"
#include "support/glavna/dan_prodaje.h"
#include "support/glavna/glavna_nit.h"
#include "support/glavna/zapis_restarta.h"
#include "support/second_user.h"
#include "support/shop.h"
#include "support/shop_program.h"
#include "support/silent_listener.h"
#include "support/temp_folder.h"

namespace glavna_test {
namespace {

struct Oblik {
    const char* ime;
    std::vector<std::string> argumenti;  // after the base folder
    std::vector<std::pair<std::string, std::string>> okruzenje;
};

// How long a test waits for the loop's passes that it checks: well under a minute on a
// quiet machine, several minutes beside a full parallel run.
constexpr auto kProlazi = std::chrono::minutes(5);

// Run one after the other: a second copy at the same time would refuse to start.
const Oblik kOblici[] = {{"headless", {"--headless"}, {}}, {"window", {}, {{"QT_QPA_PLATFORM", "offscreen"}}}};

void Proveri(const Oblik& oblik) {
    test_support::Shop prodavnica = Prodavnica();
    BrojaciNaCekanju(prodavnica, 3);

    Program program(prodavnica, oblik.argumenti, oblik.okruzenje);

    EXPECT_TRUE(Sacekaj(
        [&] {
            return prodavnica.Local().QueryColumn("SELECT ID_READ FROM SIN_TBL WHERE TABELA = 'SIN_LOG'") ==
                       std::vector<std::string>{"4"} &&
                   !prodavnica.Replication().QueryColumn("SELECT SIFRA_MAGACINA FROM SIN_MAG WHERE IDBAZE = 12").empty();
        },
        kProlazi));
    const platform::RunResult kraj = program.Stop();

    EXPECT_EQ(kraj.outcome, platform::RunResult::Outcome::Exited);
    EXPECT_EQ(kraj.exitCode, 0);
    EXPECT_EQ(prodavnica.Local().QueryColumn("SELECT N FROM BROJAC ORDER BY ID"),
              (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(prodavnica.Replication().QueryColumn("SELECT SIFRA_MAGACINA FROM SIN_MAG WHERE IDBAZE = 12"),
              std::vector<std::string>{"12"});
    EXPECT_TRUE(prodavnica.Log().HasEnding("TGlavnaForma::bxSinhroClick Ukljuci sinhro click!!!"));
    EXPECT_TRUE(prodavnica.Log().HasEnding("Gasim aplikaciju pkolvira."));
    EXPECT_EQ(prodavnica.Service().Requests().empty(), false) << "the tax-number check reached the service";
}

TEST(Pkolvira, BothFormsReplicateTheWaitingBatchAndCloseOnSigterm) {
    for (const Oblik& oblik : kOblici) {
        SCOPED_TRACE(oblik.ime);
        Proveri(oblik);
    }
}

// Operations 1 and 3 of the loop: the waiting receipts go to the service and are
// confirmed by the next pass; the waiting credit sale goes into the central database.
TEST(Pkolvira, TheLoopCopiesAndConfirmsReceiptsAndCopiesCreditSales) {
    test_support::Shop prodavnica = Prodavnica();
    prodavnica.SetLoopTiming("0", "1");
    prodavnica.AllowReplication();
    prodavnica.SetSwitches(0, true, false, true);
    prodavnica.Local().RunSql(
        "UPDATE JQ_FISKAL SET AUTO_SINHRO = -1;\n"
        "INSERT INTO AC_CREDIT_HISTORY (ID, \"VALUE\", DATE_INSERT, CARD_ID, SIFRA_MAGACINA, POSLATO, GUID)"
        " VALUES (1, 120.5, CURRENT_TIMESTAMP, '0042', 12, 0, 'V-E2E-1');");
    const std::vector<std::string> guidovi = {"A0000000-0000-0000-0000-000000000001",
                                              "A0000000-0000-0000-0000-000000000002"};
    prodavnica.Service().SetReply("/sinhro/provera",
                               fakes::Reply::Body("{\"" + guidovi[0] + "\":\"\",\"" + guidovi[1] + "\":\"\"}"));

    Program program(prodavnica, {"--headless"});

    const auto poslato = [&] {
        return prodavnica.Local().QueryColumn("SELECT POSLATO FROM MP_FISK_Z WHERE IDZ IN (1, 2) ORDER BY IDZ");
    };
    EXPECT_TRUE(Sacekaj([&] { return poslato() == std::vector<std::string>{"1", "1"}; }, kProlazi));
    EXPECT_TRUE(Sacekaj([&] {
        return prodavnica.Local().QueryColumn("SELECT POSLATO FROM AC_CREDIT_HISTORY") == std::vector<std::string>{"1"};
    }, kProlazi));
    const platform::RunResult kraj = program.Stop();

    EXPECT_EQ(kraj.exitCode, 0);
    std::vector<std::string> poslati;
    for (const auto& zahtev : prodavnica.Service().Requests())
        if (zahtev.path == "/sinhro/insert") {
            const fakes::JsonValue telo = zahtev.Json().value();
            for (const auto& [guid, grupa] : telo.members) poslati.push_back(guid);
        }
    EXPECT_EQ(poslati, guidovi) << "each receipt sent once, in one batch";
    EXPECT_EQ(prodavnica.Central().QueryColumn("SELECT BROJ_NEPOSLATIH_RACUNA FROM SIN_MAG WHERE SIFRA_MAGACINA = 12"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(prodavnica.Central().QueryColumn("SELECT CARD_ID || ' ' || \"VALUE\" FROM AC_CREDIT_HISTORY"
                                               " WHERE GUID = 'V-E2E-1'"),
              std::vector<std::string>{"0042 120.5000"});
}

// Operation 2 of the loop: the day goes to the service in one pass and is confirmed in
// a later one, the service reporting the same takings.
TEST(Pkolvira, TheLoopSendsADayAndConfirmsItInTheNextPass) {
    test_support::Shop prodavnica = Prodavnica();
    prodavnica.SetLoopTiming("0", "1");
    prodavnica.AllowReplication();
    prodavnica.SetSwitches(0, false, true, false);
    prodavnica.Local().RunSql(kDanSaRacunom);
    prodavnica.Service().OnRequest([&](const fakes::RecordedRequest& zahtev) {
        if (zahtev.path != "/sinhro/insert") return;
        const auto telo = zahtev.Json();
        if (!telo || telo->members.empty()) return;
        const std::string& grupa = telo->members.front().first;
        const std::string guid = grupa.substr(0, grupa.find('~'));
        prodavnica.Service().State().SetVerdict(guid, "\"\"");
        prodavnica.Service().State().SetTotal(guid, "15.00");
    });

    Program program(prodavnica, {"--headless"});

    const auto potvrdjeno = [&] {
        return prodavnica.Local().QueryColumn("SELECT GRESKA FROM FISKALNA_DNEVNIK_SLANJA") ==
                   std::vector<std::string>{"0"} &&
               prodavnica.Local().QueryColumn("SELECT POSLATOUKNJIGOVODSTVO FROM MP_FISK_Z WHERE IDZ = 301") ==
                   std::vector<std::string>{"D"} &&
               prodavnica.Log().HasEnding("Ukupno neposlato dana: 0");  // the pass that confirmed it found no day left
    };
    EXPECT_TRUE(Sacekaj(potvrdjeno, kProlazi));
    const platform::RunResult kraj = program.Stop();
    prodavnica.Service().OnRequest(nullptr);

    EXPECT_EQ(kraj.exitCode, 0);
    EXPECT_EQ(PoslatiPaketi(prodavnica.Service()).size(), 1u) << "the day went once";
    EXPECT_EQ(prodavnica.Local().QueryColumn("SELECT DISTINCT POSLATOUKNJIGOVODSTVO FROM JQ_OBRACUN WHERE IDZG = 301"),
              std::vector<std::string>{"D"});
    EXPECT_EQ(prodavnica.Local().QueryColumn("SELECT SERVER_IZNOS FROM FISKALNA_DNEVNIK_SLANJA"),
              std::vector<std::string>{"15.0000"});
    EXPECT_TRUE(prodavnica.Log().HasEnding("Ukupno neposlato dana: 1"));
}

// An insert the service refuses marks nothing sent: the next pass sends the day again
// under a new batch.
TEST(Pkolvira, ARefusedDayIsSentAgainByTheNextPass) {
    test_support::Shop prodavnica = Prodavnica();
    prodavnica.SetLoopTiming("0", "1");
    prodavnica.AllowReplication();
    prodavnica.SetSwitches(0, false, true, false);
    prodavnica.Local().RunSql(kDanSaRacunom);
    prodavnica.Service().SetReply("/sinhro/insert", fakes::Reply::With(500, "{}"));

    Program program(prodavnica, {"--headless"});

    EXPECT_TRUE(Sacekaj([&] { return PoslatiPaketi(prodavnica.Service()).size() >= 2; }, kProlazi));
    const platform::RunResult kraj = program.Stop();

    EXPECT_EQ(kraj.exitCode, 0);
    const auto paketi = PoslatiPaketi(prodavnica.Service());
    ASSERT_GE(paketi.size(), 2u);
    EXPECT_NE(paketi[0], paketi[1]) << "each pass sends the day as a new batch";
    EXPECT_EQ(prodavnica.Local().QueryColumn("SELECT POSLATOUKNJIGOVODSTVO FROM MP_FISK_Z WHERE IDZ = 301"),
              std::vector<std::string>{"P"});
    EXPECT_EQ(prodavnica.Local().QueryColumn(
                  "SELECT COUNT(*) FROM JQ_OBRACUN WHERE IDZG = 301 AND POSLATOUKNJIGOVODSTVO = 'D'"),
              std::vector<std::string>{"0"});
}

// A local database whose server takes the connection and never answers: the start-up
// waits for it no longer than the connect time-out, and a stop request that came
// meanwhile is not lost.
TEST(Pkolvira, AStopDuringAHangingStartUpEndsTheProgramWithinTheConnectTimeout) {
    test_support::Shop prodavnica = Prodavnica();
    prodavnica.SetLoopTiming("0", "1");
    prodavnica.AllowReplication();
    test_support::SilentListener tihi;
    prodavnica.SetDbx("baza2006", "127.0.0.1/" + std::to_string(tihi.Port()) + ":" + prodavnica.Local().Path());

    const auto pocetak = std::chrono::steady_clock::now();
    Program program(prodavnica, {"--headless"}, {{"KOLVIRA_CONNECT_TIMEOUT", "3"}});
    ASSERT_TRUE(Sacekaj([&] { return tihi.Called(); }));
    program.Send(SIGTERM);
    const platform::RunResult kraj = program.End();

    EXPECT_EQ(kraj.outcome, platform::RunResult::Outcome::Exited);
    EXPECT_LT(std::chrono::steady_clock::now() - pocetak, std::chrono::seconds(20));
    EXPECT_FALSE(prodavnica.Log().HasEnding("Gasim aplikaciju pkolvira.")) << "no start-up after the request";
}

// The second request to end, once the first was taken: how the program ended and how
// long after the second.
std::pair<platform::RunResult, std::chrono::steady_clock::duration> ZavrsiDrugimZahtevom(Program& program) {
    const auto drugi = std::chrono::steady_clock::now();
    program.Send(SIGTERM);
    const platform::RunResult kraj = program.End();
    return {kraj, std::chrono::steady_clock::now() - drugi};
}

// The program ended after the second request with code 0, long before the row it waited
// for was given up (after 30 s), leaving its work unfinished.
void OcekujKrajUVremenu(const test_support::Shop& prodavnica, const platform::RunResult& kraj,
                        std::chrono::steady_clock::duration trajalo) {
    EXPECT_EQ(kraj.outcome, platform::RunResult::Outcome::Exited);
    EXPECT_EQ(kraj.exitCode, 0);
    EXPECT_LT(trajalo, std::chrono::seconds(10)) << "the row is held for 30 s";
    EXPECT_TRUE(prodavnica.Log().HasEnding("Posao nije zavrsen, izlazim bez cekanja."));
}

// A step that waits for a row another attachment holds: the first stop request waits
// for it, the second ends the program at once, in order; the server rolls the step's
// work back, so nothing of it is half done.
TEST(Pkolvira, ASecondStopEndsTheProgramAtOnceWhileAStepStillWaits) {
    test_support::Shop prodavnica = Prodavnica();
    BrojaciNaCekanju(prodavnica, 1);
    const auto drzi = test_support::Shop::Connect(prodavnica.Local());
    drzi->StartTransaction();
    db::Statement(*drzi, "UPDATE BROJAC SET N = 100 WHERE ID = 1").Execute();

    const auto pozicija = [&] { return prodavnica.Local().QueryColumn("SELECT ID_READ FROM SIN_TBL WHERE TABELA = 'SIN_LOG'"); };
    const auto pre = pozicija();

    Program program(prodavnica, {"--headless"});
    ASSERT_TRUE(Sacekaj([&] { return NaredbaCeka(prodavnica, "N = N + 1"); }, std::chrono::seconds(60)));
    program.Send(SIGTERM);
    ASSERT_TRUE(Sacekaj([&] { return prodavnica.Log().HasEnding("Zahtev za gasenje: cekam da se zavrsi zapoceti posao."); }));
    const auto [kraj, trajalo] = ZavrsiDrugimZahtevom(program);
    drzi->Rollback();

    OcekujKrajUVremenu(prodavnica, kraj, trajalo);
    EXPECT_EQ(prodavnica.Local().QueryColumn("SELECT N FROM BROJAC"), std::vector<std::string>{"0"});
    EXPECT_EQ(pozicija(), pre);
}

// Started without a base folder, the program takes its own folder for it and loads the
// broker bridge and the maintenance's script library from there by their file names:
// the build puts both beside it.
TEST(PkolviraBuild, TheLibrariesItLoadsFromItsOwnFolderLieBesideIt) {
    const test_support::EnvSetting most("KOLVIRA_RABBITWRAP", nullptr), skripte("KOLVIRA_IBESCRIPT", nullptr);
    const std::filesystem::path folder = std::filesystem::path(PKOLVIRA_PROGRAM).parent_path();
    for (const platform::Place biblioteka : {platform::Place::RabbitWrap, platform::Place::IbeScript}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / platform::Where(biblioteka))) << platform::Where(biblioteka);
    }
}

// What the program wrote to its standard output and error.
std::string Izlaz(const test_support::Shop& prodavnica) {
    std::ifstream ulaz(prodavnica.Root() + "/izlaz.txt");
    std::ostringstream tekst;
    tekst << ulaz.rdbuf();
    return tekst.str();
}

// A refused start tells the terminal why, as it tells the log or the window.
TEST(Pkolvira, ARefusedStartSaysWhyOnStandardErrorAndEndsWithCode3) {
    {
        SCOPED_TRACE("not allowed on this computer");
        test_support::Shop prodavnica = Prodavnica();
        Program program(prodavnica, {"--headless"});
        const platform::RunResult kraj = program.End();
        EXPECT_EQ(kraj.exitCode, 3);
        EXPECT_NE(Izlaz(prodavnica).find("pkolvira: Sinhronizacija nije omogucena na ovom racunaru!\n"),
                  std::string::npos)
            << Izlaz(prodavnica);
    }
    {
        SCOPED_TRACE("already running");
        test_support::Shop prodavnica = Prodavnica();
        prodavnica.AllowReplication();
        // Another copy under the same name, from another folder.
        const std::string drugi = prodavnica.Root() + "/drugi";
        std::filesystem::create_directory(drugi);
        platform::ProgramRun kopija;
        kopija.program = drugi + "/" + std::filesystem::path(prodavnica.ProgramPath()).filename().string();
        kopija.arguments = {"60"};
        std::filesystem::copy_file("/bin/sleep", kopija.program);
        const platform::StartResult radi = platform::StartDetached(kopija);
        ASSERT_TRUE(radi.Started());
        Program program(prodavnica, {"--headless"});
        const platform::RunResult kraj = program.End();
        kill(radi.pid, SIGKILL);
        EXPECT_EQ(kraj.exitCode, 3);
        EXPECT_NE(Izlaz(prodavnica).find("pkolvira: Program je vec pokrenut\n"), std::string::npos)
            << Izlaz(prodavnica);
    }
}

// Whether the signal waits, sent to the process and not yet taken by it.
bool SignalCeka(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string linija;
    while (std::getline(status, linija)) {
        if (linija.rfind("ShdPnd:", 0) != 0) continue;
        const unsigned long long maska = std::stoull(linija.substr(7), nullptr, 16);
        return (maska >> (signal - 1)) & 1U;
    }
    return false;
}

// The main thread waits for the server in the start-up (this computer's row, which
// another attachment holds): the first stop request waits with it, the second ends the
// program within its bound all the same.
TEST(Pkolvira, ASecondStopEndsTheProgramWhileTheMainThreadWaitsForTheServer) {
    test_support::Shop prodavnica = Prodavnica();
    prodavnica.AllowReplication();
    const auto drzi = test_support::Shop::Connect(prodavnica.Local());
    drzi->StartTransaction();
    db::Statement(*drzi, "UPDATE TBLRACUNARI SET IP = IP").Execute();

    Program program(prodavnica, {"--headless"});
    ASSERT_TRUE(Sacekaj([&] { return NaredbaCeka(prodavnica, "UPDATE TBLRACUNARI"); }, std::chrono::seconds(60)));
    const pid_t pid = program.Pid();
    program.Send(SIGTERM);
    ASSERT_TRUE(Sacekaj([&] { return !SignalCeka(pid, SIGTERM); })) << "the first request was taken";
    const auto [kraj, trajalo] = ZavrsiDrugimZahtevom(program);
    drzi->Rollback();

    OcekujKrajUVremenu(prodavnica, kraj, trajalo);
}

// The name the shop's copy of the program runs under.
std::string ImePrograma(const test_support::Shop& prodavnica) {
    return std::filesystem::path(prodavnica.ProgramPath()).filename().string();
}

// Sinhro.sh installed in the shop's base folder and a run of it from there, finding the
// program by its name in the shop, its output kept in restart.txt.
platform::ProgramRun RestartIzBaze(const test_support::Shop& prodavnica,
                                   std::vector<std::pair<std::string, std::string>> okruzenje) {
    platform::ProgramRun restart;
    restart.program = prodavnica.Base() + "/Sinhro.sh";
    std::filesystem::copy_file(SINHRO_SKRIPTA, restart.program);
    okruzenje.insert(okruzenje.begin(), {"KOLVIRA_OWN_EXE", ImePrograma(prodavnica)});
    restart.folder = prodavnica.Base();
    restart.environment = std::move(okruzenje);
    restart.outputFile = prodavnica.Root() + "/restart.txt";
    return restart;
}

// Sinhro.sh as a shop installs it in the base folder: it ends the running copy in order
// and starts a new one with the same base folder, which is not refused as already
// running; the point-of-sale program in the same folder is not touched.
TEST(Pkolvira, TheRestartScriptEndsTheRunningCopyInOrderAndStartsANewOne) {
    test_support::Shop prodavnica = Prodavnica();
    BrojaciNaCekanju(prodavnica, 1);
    const platform::ProgramRun restart = RestartIzBaze(prodavnica, {});

    platform::ProgramRun kasa;
    kasa.program = prodavnica.Base() + "/Pelorin";
    kasa.arguments = {"120"};
    kasa.folder = prodavnica.Base();
    std::filesystem::copy_file("/bin/sleep", kasa.program, std::filesystem::copy_options::overwrite_existing);
    const platform::StartResult pelorin = platform::StartDetached(kasa);
    ASSERT_TRUE(pelorin.Started());

    EXPECT_EQ(platform::RunAndWait(restart, std::chrono::seconds(30)).exitCode, 1) << "no copy runs: none starts";

    Program program(prodavnica, {"--headless"}, restart.environment);
    const std::string ukljucen = "TGlavnaForma::bxSinhroClick Ukljuci sinhro click!!!";
    ASSERT_TRUE(Sacekaj([&] { return prodavnica.Log().CountEnding(ukljucen) == 1; }, std::chrono::seconds(60)));
    const pid_t stari = program.Pid();

    const platform::RunResult skriptaKraj = platform::RunAndWait(restart, std::chrono::seconds(100));
    const platform::RunResult stariKraj = program.End();

    EXPECT_EQ(skriptaKraj.exitCode, 0);
    EXPECT_EQ(stariKraj.outcome, platform::RunResult::Outcome::Exited);
    EXPECT_EQ(stariKraj.exitCode, 0) << "ended in order";
    EXPECT_TRUE(prodavnica.Log().HasEnding("Zahtev za gasenje: cekam da se zavrsi zapoceti posao."));
    EXPECT_TRUE(prodavnica.Log().HasEnding("Gasim aplikaciju pkolvira."));
    pid_t novi = -1;
    EXPECT_TRUE(Sacekaj([&] {
        novi = program.Pid();
        return novi > 0 && novi != stari && prodavnica.Log().CountEnding(ukljucen) == 2;
    }, std::chrono::seconds(60)));
    EXPECT_FALSE(prodavnica.Log().HasEnding("Program je vec pokrenut"));
    EXPECT_EQ(kill(pelorin.pid, 0), 0) << "the point-of-sale program still runs";
    kill(pelorin.pid, SIGKILL);
    if (novi <= 0) return;

    std::ifstream argumenti("/proc/" + std::to_string(novi) + "/cmdline");
    std::vector<std::string> procitani;
    for (std::string argument; std::getline(argumenti, argument, '\0');) procitani.push_back(argument);
    EXPECT_EQ(procitani, (std::vector<std::string>{std::filesystem::canonical(prodavnica.ProgramPath()).string(),
                                         "--" + prodavnica.Base(), "--headless"}));
    kill(novi, SIGTERM);
    EXPECT_TRUE(Sacekaj([&] { return program.Pid() != novi; }, std::chrono::seconds(30)));
}

// A copy of the same name elsewhere (another shop's folder) makes the new copy refuse
// as already running: the script says so in its file beside the logs and exits 2.
TEST(Pkolvira, TheRestartScriptReportsANewCopyThatRefusesAtStart) {
    test_support::Shop prodavnica = Prodavnica();
    BrojaciNaCekanju(prodavnica, 1);
    const platform::ProgramRun restart = RestartIzBaze(prodavnica, {{"KOLVIRA_RESTART_CHECK", "30"}});
    const std::string ime = ImePrograma(prodavnica);
    Program program(prodavnica, {"--headless"}, restart.environment);
    const std::string ukljucen = "TGlavnaForma::bxSinhroClick Ukljuci sinhro click!!!";
    ASSERT_TRUE(Sacekaj([&] { return prodavnica.Log().CountEnding(ukljucen) == 1; }, std::chrono::seconds(60)));

    std::filesystem::create_directories(prodavnica.Root() + "/druga");
    platform::ProgramRun druga;
    druga.program = prodavnica.Root() + "/druga/" + ime;
    druga.arguments = {"120"};
    druga.folder = prodavnica.Root() + "/druga";
    std::filesystem::copy_file("/bin/sleep", druga.program);
    const platform::StartResult drugaKopija = platform::StartDetached(druga);
    ASSERT_TRUE(drugaKopija.Started());

    const platform::RunResult skriptaKraj = platform::RunAndWait(restart, std::chrono::seconds(100));
    const platform::RunResult stariKraj = program.End();

    EXPECT_EQ(skriptaKraj.exitCode, 2) << test_support::ReadFile(restart.outputFile);
    EXPECT_EQ(stariKraj.exitCode, 0) << "ended in order";
    EXPECT_TRUE(Sacekaj([&] { return prodavnica.Log().HasEnding("Program je vec pokrenut"); }));
    const std::string zapis = ZapisRestarta(prodavnica.LogFolder());
    EXPECT_NE(zapis.find("ended at start (exit 3)"), std::string::npos) << zapis;
    EXPECT_EQ(program.Pid(), -1) << "no copy runs";
    kill(drugaKopija.pid, SIGKILL);
}

// Another local user runs a file of that user's under the program's name, from before
// root's copy starts or from while it runs: a copy run by root counts root's copies
// alone, so it starts, and the restart ends it in order and starts a new one that stays
// up; the other user's process is left alone.
void ProveriTudjegImenjaka(bool prePocetka) {
    test_support::Shop prodavnica = Prodavnica();
    BrojaciNaCekanju(prodavnica, 1);
    const platform::ProgramRun restart = RestartIzBaze(prodavnica, {{"KOLVIRA_RESTART_CHECK", "30"}});
    test_support::TempFolder tudji;
    std::filesystem::permissions(tudji.Path(), std::filesystem::perms(0755));
    platform::ProgramRun imenjak;
    imenjak.program = test_support::NobodysCopy(tudji.Path(), "/bin/sleep", ImePrograma(prodavnica));
    imenjak.arguments = {"600"};
    imenjak.folder = tudji.Path() + "/nobody";
    imenjak = test_support::AsNobody(imenjak);
    // Ended with the case, whatever its outcome.
    struct Imenjak {
        pid_t pid = -1;
        ~Imenjak() {
            if (pid > 0) kill(pid, SIGKILL);
        }
    } imenjakKraj;
    pid_t& tudja = imenjakKraj.pid;
    const auto pokreniImenjaka = [&] {
        const platform::StartResult start = platform::StartDetached(imenjak);
        ASSERT_TRUE(start.Started());
        tudja = start.pid;
        ASSERT_TRUE(Sacekaj([&] {
            const std::vector<pid_t> kopije = platform::FindProcesses(ImePrograma(prodavnica));
            return std::count(kopije.begin(), kopije.end(), tudja) == 1;
        }));
    };
    if (prePocetka) {
        ASSERT_NO_FATAL_FAILURE(pokreniImenjaka());
    }
    Program program(prodavnica, {"--headless"}, restart.environment);
    const std::string ukljucen = "TGlavnaForma::bxSinhroClick Ukljuci sinhro click!!!";
    Sacekaj([&] { return prodavnica.Log().CountEnding(ukljucen) == 1 || program.Ended(); },
            std::chrono::seconds(60));
    const pid_t stari = program.Pid();
    ASSERT_GT(stari, 0) << "refused at start: " << Izlaz(prodavnica);
    if (!prePocetka) {
        ASSERT_NO_FATAL_FAILURE(pokreniImenjaka());
    }

    const platform::RunResult skriptaKraj = platform::RunAndWait(restart, std::chrono::seconds(300));
    const platform::RunResult stariKraj = program.End();

    EXPECT_EQ(skriptaKraj.exitCode, 0) << test_support::ReadFile(restart.outputFile);
    EXPECT_EQ(stariKraj.exitCode, 0) << "ended in order";
    pid_t novi = -1;
    EXPECT_TRUE(Sacekaj([&] {
        novi = program.Pid();
        return novi > 0 && novi != stari && prodavnica.Log().CountEnding(ukljucen) == 2;
    }, std::chrono::seconds(60))) << ZapisRestarta(prodavnica.LogFolder());
    EXPECT_FALSE(prodavnica.Log().HasEnding("Program je vec pokrenut"));
    EXPECT_EQ(kill(tudja, 0), 0) << "the other user's process still runs";
    if (novi > 0) {
        kill(novi, SIGTERM);
        EXPECT_TRUE(Sacekaj([&] { return program.Pid() != novi; }, std::chrono::seconds(30)));
    }
}

TEST(Pkolvira, AnotherUsersProcessOfTheSameNameKeepsNoRootCopyDown) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as root beside another user";
    for (const bool prePocetka : {true, false}) {
        SCOPED_TRACE(prePocetka ? "the other user's process runs before the start" : "it starts before the restart");
        ProveriTudjegImenjaka(prePocetka);
    }
}

}  // namespace
}  // namespace glavna_test
