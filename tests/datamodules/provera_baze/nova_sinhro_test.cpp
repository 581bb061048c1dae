// The replication run on its main road: empty log, a full batch and the next one, the
// table filter, positions that switch stages off, commands before the replay, the
// refusal to replay a database into itself and a second run beside a first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "datamodules/provera_baze/dm_provera_baze.h"
#include "support/datamodules/sinhro_okruzenje.h"
#include "support/datamodules/sinhro_pomocnici.h"
#include "support/datamodules/zapis_napretka.h"
#include "support/services.h"

namespace sinhro_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Tests DM_PROVERA_BAZE->NovaSinhro against a SinhroOkruzenje whose replication server holds the
// SIN_LOG statements and whose local database holds the SIN_TBL positions. A test stages server
// rows, positions, commands or connection entries through the environment's own attachments,
// builds the global modules with NapraviModule, runs NovaSinhro and then reads the local BROJAC
// counters, the 'SIN_LOG' position and the SIN_MAG status row for warehouse and database 12.
// Parameterised suites cover the table filter, positions that switch stages off, and several texts
// that name the local database as the replication one. The last test holds the module's lock from
// a second thread to see a concurrent run refused.
class NovaSinhroTest : public ::testing::Test {
protected:
    // Reads one column of the SIN_MAG row for warehouse 12 and database 12, the ids NapraviModule
    // sets, over the server attachment. kolona is pasted into the SQL, so an expression such as
    // count(*) works too; a NULL reads as "<null>" and a missing row as "".
    std::string StanjeMagacina(const std::string& kolona) {
        return o.Vrednost(o.VezaSinhro(), "select " + kolona + " from SIN_MAG where SIFRA_MAGACINA = 12 and IDBAZE = 12");
    }

    // gtest builds a new fixture for each test, so each test gets its own environment; its
    // destructor drops the global modules before closing the attachments.
    SinhroOkruzenje o;
};

// With nothing past position 1 the run still succeeds: ID_READ stays 1 and the status row records
// MAX_SINHRO 1, no error and a time.
TEST_F(NovaSinhroTest, EmptyLogKeepsThePositionAndWritesTheStatusRow) {
    o.NapraviModule();
    GlavnaNit glavna;
    ZapisNapretka bar;

    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(&bar));
    glavna.Isprazni();

    EXPECT_EQ(o.IdRead(), 1);
    EXPECT_EQ(StanjeMagacina("MAX_SINHRO"), "1");
    EXPECT_EQ(StanjeMagacina("IMA_GRESKU"), "0");
    EXPECT_NE(StanjeMagacina("VREME_SINHRO"), "<null>");
    EXPECT_TRUE(bar.vidljiv);
    EXPECT_THAT(bar.maksimumi, ElementsAre(0));
    EXPECT_EQ(bar.pozicija, 0);
    EXPECT_EQ(bar.vracanja, 2);  // set up, then reset
}

// Uvecanja(2, 501) stages 501 statements, ids 2 to 502. The first run takes only 500 of them (ids
// 2..501), so ID_READ becomes 501 and the last counter stays "0"; the second run takes the one
// left and ID_READ becomes 502.
TEST_F(NovaSinhroTest, FullBatchOf500ThenTheRestInTheNextRun) {
    NapraviBrojac(o, 501);
    o.DodajULog(Uvecanja(2, 501));
    o.shop.DebugMarker(true);
    o.NapraviModule();
    // Counted after NapraviModule, so the modules' own attachments are in the baseline and the
    // comparison after the run sees only attachments the run left open.
    const int lokalniPre = BrojAttachmenta(o, o.VezaLokalna());
    const int serverskiPre = BrojAttachmenta(o, o.VezaSinhro());

    {
        GlavnaNit glavna;
        ZapisNapretka bar;
        EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(&bar));
        glavna.Isprazni();
        EXPECT_THAT(bar.maksimumi, ElementsAre(500));
        EXPECT_EQ(bar.najvisa, 500);
        EXPECT_EQ(bar.iscrtavanja, 500);
        EXPECT_EQ(bar.pozicija, 0);
    }
    EXPECT_EQ(o.IdRead(), 501);
    EXPECT_EQ(StanjeMagacina("MAX_SINHRO"), "501");
    auto brojaci = Brojaci(o);
    EXPECT_EQ(std::count(brojaci.begin(), brojaci.end(), "1"), 500);
    EXPECT_EQ(brojaci.back(), "0");
    EXPECT_THAT(o.shop.Log().Containing("Sinhro_SinLog  Broj podatak za prebacivanje : 500"), SizeIs(1));
    EXPECT_THAT(o.shop.Log().Containing("Sinhro_SinLog  Do sad je prebaceno : 1"), SizeIs(1));
    // The run's own connections are gone; the process-wide ones stay as they were.
    EXPECT_EQ(BrojAttachmenta(o, o.VezaLokalna()), lokalniPre);
    EXPECT_EQ(BrojAttachmenta(o, o.VezaSinhro()), serverskiPre);

    // A null bar: the second run must work without any progress display.
    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));
    EXPECT_EQ(o.IdRead(), 502);
    brojaci = Brojaci(o);
    EXPECT_EQ(std::count(brojaci.begin(), brojaci.end(), "1"), 501);
    EXPECT_EQ(StanjeMagacina("MAX_SINHRO"), "502");
}

// If the replay treated ':x' or '?1' as parameters, or converted the bytes on the way, the value
// read back would differ from naziv.
TEST_F(NovaSinhroTest, StatementTextReachesTheLocalDatabaseByteForByte) {
    // windows-1250 bytes, with ':' and '?' inside the literal.
    const std::string naziv = "Prodavnica \x8A\xF0\xE8\xE6\x9E: ?1 :x";
    o.DodajULog({{2, "UPDATE TBLHOST SET NAZIV_FIRME = '" + naziv + "'", "TBLHOST"}});
    o.NapraviModule();

    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_EQ(o.Vrednost(o.VezaLokalna(), "SELECT NAZIV_FIRME FROM TBLHOST"), naziv);
    // One statement, id 2, so the position moves from 1 to 2.
    EXPECT_EQ(o.IdRead(), 2);
}

// The ALTER at id 3 changes BROJAC in the middle of the batch and the UPDATE at id 4 needs its new
// column, so statement 4 must be prepared after statement 3 has taken effect; no NovaSinhro1 error
// line may appear.
TEST_F(NovaSinhroTest, StatementUsingAColumnAddedEarlierInTheBatchSucceeds) {
    NapraviBrojac(o, 2);
    o.DodajULog({{2, "UPDATE BROJAC SET N = N + 1 WHERE ID = 1", "BROJAC"},
                 {3, "ALTER TABLE BROJAC ADD OPIS VARCHAR(20)", "BROJAC"},
                 {4, "UPDATE BROJAC SET N = N + 1, OPIS = 'novo' WHERE ID = 2", "BROJAC"}});
    o.NapraviModule();

    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_EQ(Brojaci(o), (std::vector<std::string>{"1", "1"}));
    EXPECT_EQ(o.Vrednost(o.VezaLokalna(), "SELECT OPIS FROM BROJAC WHERE ID = 2"), "novo");
    EXPECT_EQ(o.IdRead(), 4);
    EXPECT_THAT(o.shop.Log().Containing("TDM_PROVERA_BAZE::NovaSinhro1 "), IsEmpty());
}

// sinTabele rows go into the server's sin_tabele before the run; brojaci is the expected N of the
// four counters, pozicija the expected ID_READ.
struct SlucajFiltera {
    const char* opis;
    std::vector<std::pair<std::string, int>> sinTabele;  // TABELA, IDBAZE
    std::vector<std::string> brojaci;
    std::int64_t pozicija;
};
// Lets gtest print a case by its opis.
void PrintTo(const SlucajFiltera& slucaj, std::ostream* izlaz) { *izlaz << slucaj.opis; }

class FilterTabela : public NovaSinhroTest, public ::testing::WithParamInterface<SlucajFiltera> {};

// The four statements carry the tags BROJAC, DRUGA, NULL and BROJAC and add 1, 10, 100 and 1, each
// to its own counter, so the counters show which ran. A table listed for database 12 lets only its
// statements through, and the position stops after the last one that ran: 3 when only DRUGA is
// listed, 5 for BROJAC. A listing for database 99 acts like an empty list.
TEST_P(FilterTabela, OnlyTheListedTablesOfThisDatabaseReachIt) {
    NapraviBrojac(o, 4);
    o.DodajULog({{2, "UPDATE BROJAC SET N = N + 1 WHERE ID = 1", "BROJAC"},
                 {3, "UPDATE BROJAC SET N = N + 10 WHERE ID = 2", "DRUGA"},
                 {4, "UPDATE BROJAC SET N = N + 100 WHERE ID = 3", ""},
                 {5, "UPDATE BROJAC SET N = N + 1 WHERE ID = 4", "BROJAC"}});
    db::Statement unos(o.VezaSinhro(), "INSERT INTO sin_tabele (TABELA, IDBAZE) VALUES (:T, :I)");
    for (const auto& [tabela, idBaze] : GetParam().sinTabele) {
        unos.ParamByName("T").SetAsString(tabela);
        unos.ParamByName("I").SetAsInteger(idBaze);
        unos.Execute();
    }
    o.NapraviModule();

    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_EQ(Brojaci(o), GetParam().brojaci);
    EXPECT_EQ(o.IdRead(), GetParam().pozicija);
}

// The name generator uses opis as the test name, so each opis must be a valid gtest name.
INSTANTIATE_TEST_SUITE_P(
    Slucajevi, FilterTabela,
    ::testing::Values(
        SlucajFiltera{"listed", {{"BROJAC", 12}}, {"1", "0", "0", "1"}, 5},
        SlucajFiltera{"other_listed", {{"DRUGA", 12}}, {"0", "10", "0", "0"}, 3},
        SlucajFiltera{"listed_for_another_database", {{"BROJAC", 99}}, {"1", "10", "100", "1"}, 5},
        SlucajFiltera{"nothing_listed", {}, {"1", "10", "100", "1"}, 5}),
    [](const auto& slucaj) { return std::string(slucaj.param.opis); });

// rezultat is NovaSinhro's return value; komandeUgasene and podaciUgaseni say whether the command
// or the data stage logs that it is off; posle holds one "ID_READ/ID_WRITE" string per SIN_TBL
// row.
struct SlucajPozicija {
    const char* opis;
    const char* idRead;  // SQL literals; nullptr: no 'SIN_LOG' row
    const char* idWrite;
    bool rezultat;
    bool komandeUgasene;
    bool podaciUgaseni;
    std::vector<std::string> posle;  // ID_READ/ID_WRITE afterwards
};
void PrintTo(const SlucajPozicija& slucaj, std::ostream* izlaz) { *izlaz << slucaj.opis; }

class Pozicije : public NovaSinhroTest, public ::testing::WithParamInterface<SlucajPozicija> {};

// A pending command with ID 2 and one statement give both stages work; a position of 0 or less, or
// NULL, turns its stage off. In read_zero only the command stage runs and moves ID_WRITE from 1 to
// the command's ID 2, giving "0/2"; in command_zero only the data stage runs, so the counter
// becomes "1", ID_READ goes to 2 and the result is true.
TEST_P(Pozicije, PositionOfZeroOrLessSwitchesItsStageOff) {
    const auto& slucaj = GetParam();
    NapraviBrojac(o, 1);
    o.DodajULog(Uvecanja(2, 1));
    // CURRENT_TIMESTAMP + 1 is one day ahead in Firebird date arithmetic.
    o.Izvrsi(o.VezaSinhro(),
             "INSERT INTO SIN_CMD (ID, CMD, DATUM, KOMANDA, PROGRAM, IDBAZE) VALUES (2, '', CURRENT_TIMESTAMP + 1, "
             "'PAZAR', '', -1)");
    if (slucaj.idRead == nullptr) {
        o.Izvrsi(o.VezaLokalna(), "DELETE FROM SIN_TBL");
    } else {
        o.PostaviPozicije(slucaj.idRead, slucaj.idWrite);
    }
    o.NapraviModule();

    EXPECT_EQ(DM_PROVERA_BAZE->NovaSinhro(nullptr), slucaj.rezultat);

    const auto komande =
        o.shop.Log().Containing(" - Info - Sinhro_SinLog   Ne radi sinhro za komande zbog sin_tbl.id_write = 0 L.TABELA = 'SIN_LOG'");
    const auto podaci =
        o.shop.Log().Containing(" - Info - Sinhro_SinLog   Ne radi sinhro za podatke zbog sin_tbl.id_read = 0 L.TABELA = 'SIN_LOG'");
    EXPECT_THAT(komande, SizeIs(slucaj.komandeUgasene ? 1 : 0));
    EXPECT_THAT(podaci, SizeIs(slucaj.podaciUgaseni ? 1 : 0));
    // Read through Kolona because IdRead's stoll would throw on "" or "<null>". '||' with a NULL
    // operand yields NULL, so both_null gives one "<null>", and no_row gives an empty vector.
    EXPECT_EQ(o.Kolona(o.VezaLokalna(), "SELECT ID_READ || '/' || ID_WRITE FROM SIN_TBL"), slucaj.posle);
    EXPECT_EQ(Brojaci(o), std::vector<std::string>{slucaj.podaciUgaseni ? "0" : "1"});
    // A refused replay writes no status row.
    EXPECT_EQ(StanjeMagacina("count(*)"), slucaj.podaciUgaseni ? "0" : "1");
}

INSTANTIATE_TEST_SUITE_P(
    Slucajevi, Pozicije,
    ::testing::Values(SlucajPozicija{"read_zero", "0", "1", false, false, true, {"0/2"}},
                      SlucajPozicija{"command_zero", "1", "0", true, true, false, {"2/0"}},
                      SlucajPozicija{"both_negative", "-5", "-5", false, true, true, {"-5/-5"}},
                      SlucajPozicija{"both_null", "NULL", "NULL", false, true, true, {"<null>"}},
                      SlucajPozicija{"no_row", nullptr, nullptr, false, true, true, {}}),
    [](const auto& slucaj) { return std::string(slucaj.param.opis); });

// The command row names komanda.sh, with the installation folder in CMD, and the only statement
// updates a table that does not exist. The replay fails and the run returns false, yet ID_WRITE
// has moved to 2 while ID_READ stays 1, and the script's marker file appears.
TEST_F(NovaSinhroTest, CommandsRunBeforeTheReplayAndStandWhenItFails) {
    const std::string oznaka = o.shop.Root() + "/komanda-izvrsena";
    {
        std::ofstream skripta(o.shop.Root() + "/komanda.sh");
        skripta << "#!/bin/sh\ntouch '" << oznaka << "'\n";
    }
    // perms::owner_all replaces the file's permissions with owner read, write and execute, so the
    // script can be started.
    std::filesystem::permissions(o.shop.Root() + "/komanda.sh", std::filesystem::perms::owner_all);
    db::Statement komanda(o.VezaSinhro(),
                          "INSERT INTO SIN_CMD (ID, CMD, DATUM, KOMANDA, PROGRAM, IDBAZE) "
                          "VALUES (2, :CMD, CURRENT_TIMESTAMP + 1, 'CMD', 'komanda.sh', -1)");
    komanda.ParamByName("CMD").SetAsString(o.shop.Root());
    komanda.Execute();
    o.DodajULog({{2, "UPDATE NEMA_TABELE SET X = 1", "NEMA_TABELE"}});
    o.NapraviModule();

    EXPECT_FALSE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_EQ(o.Vrednost(o.VezaLokalna(), "SELECT ID_WRITE FROM SIN_TBL"), "2");
    EXPECT_EQ(o.IdRead(), 1);
    // The script may finish after NovaSinhro returns, so the marker is polled for up to 10 seconds
    // in 20 ms steps.
    const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(oznaka) && std::chrono::steady_clock::now() < rok)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(oznaka));
}

// Dropping SIN_CMD makes the command queue unreadable; the run returns false before replaying
// anything, so ID_READ stays 1 and the counter "0".
TEST_F(NovaSinhroTest, UnreadableCommandQueueEndsTheRunBeforeTheReplay) {
    NapraviBrojac(o, 1);
    o.DodajULog(Uvecanja(2, 1));
    o.Izvrsi(o.VezaSinhro(), "DROP TABLE SIN_CMD");
    o.NapraviModule();

    EXPECT_FALSE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_THAT(o.shop.Log().Containing("Sinhro_SinLog1  Greska kod otvaranja sin_log.cmd na daljinskoj : "), SizeIs(1));
    EXPECT_EQ(o.IdRead(), 1);
    EXPECT_EQ(Brojaci(o), std::vector<std::string>{"0"});
}

struct SlucajIsteBaze {
    const char* opis;
    // Another "Database" text for the local database; it sets it up when it needs to.
    std::string (*drugiNaziv)(const SinhroOkruzenje& o);
    bool samoDirektne;  // under an entry of its own that only the direct connections use
};
void PrintTo(const SlucajIsteBaze& slucaj, std::ostream* izlaz) { *izlaz << slucaj.opis; }

class IstaBaza : public NovaSinhroTest, public ::testing::WithParamInterface<SlucajIsteBaze> {};

// Every drugiNaziv names the local database, so the run must refuse, leave ID_READ at 1 and the
// counter at "0". The full "lokalna=... sqlSinhro=..." text is checked only when drugiNaziv equals
// the Reachable form of the local database; the other cases check the common prefix alone.
TEST_P(IstaBaza, ReplayIntoTheSameDatabaseIsRefused) {
    NapraviBrojac(o, 1);
    o.DodajULog(Uvecanja(2, 1));
    const std::string drugiNaziv = GetParam().drugiNaziv(o);
    // The other text goes into a separate 'kopija' entry and the connection entries are pointed at
    // baza2006 and kopija, leaving 'sinhro' untouched; otherwise the 'sinhro' entry itself is
    // rewritten.
    if (GetParam().samoDirektne) {
        o.shop.SetDbx("kopija", drugiNaziv);
        o.shop.SetConnectionEntries("baza2006", "kopija");
    } else {
        o.shop.SetDbx("sinhro", drugiNaziv);
    }
    o.NapraviModule();

    EXPECT_FALSE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    const auto linije = o.shop.Log().Containing("Sinhro_SinLog  Lokalna i sinhro baza su iste sto nije dozvoljeno  lokalna=");
    ASSERT_THAT(linije, SizeIs(1));
    if (drugiNaziv == test_support::Shop::Reachable(o.shop.Local())) {
        EXPECT_NE(linije[0].find("lokalna=" + drugiNaziv + " sqlSinhro=" + drugiNaziv), std::string::npos);
    }
    EXPECT_EQ(o.IdRead(), 1);
    EXPECT_EQ(Brojaci(o), std::vector<std::string>{"0"});
}

INSTANTIATE_TEST_SUITE_P(
    Slucajevi, IstaBaza,
    ::testing::Values(
        SlucajIsteBaze{"connection_entries", [](const SinhroOkruzenje& o) { return test_support::Shop::Reachable(o.shop.Local()); },
                       false},
        SlucajIsteBaze{"direct_connections",
                       [](const SinhroOkruzenje& o) {
                           // Capital host, explicit port, and folder and file name joined with
                           // "//"; the refusal expected above means these textual differences must
                           // not hide that it is one file.
                           return "LOCALHOST/" + test_support::Services().fbPort + ":" + o.shop.Local().Folder() +
                                  "//" + o.shop.Local().FileName();
                       },
                       true},
        // The address for the name, and the default port left out.
        SlucajIsteBaze{"address_without_port",
                       [](const SinhroOkruzenje& o) {
                           const std::string port = test_support::Services().fbPort;
                           // The "/port" part is left out only when the service port is 3050.
                           return "127.0.0.1" + (port == "3050" ? "" : "/" + port) + ":" + o.shop.Local().Path();
                       },
                       false},
        // Another name for the same file, as an alias of the server would be.
        SlucajIsteBaze{"linked_file",
                       [](const SinhroOkruzenje& o) {
                           const std::string veza = o.shop.Local().Folder() + "/drugo-ime.fdb";
                           // create_symlink throws if drugo-ime.fdb already exists.
                           std::filesystem::create_symlink(o.shop.Local().Path(), veza);
                           return "localhost/" + test_support::Services().fbPort + ":" + veza;
                       },
                       false}),
    [](const auto& slucaj) { return std::string(slucaj.param.opis); });

// The second thread takes the module lock and keeps it until pusti is set; the main thread waits
// for zauzet, so NovaSinhro surely starts while the lock is held. That run returns false and
// leaves the counter at "0"; after the thread is joined a new run applies the statement.
TEST_F(NovaSinhroTest, RunWhileTheModuleIsBusyDoesNothing) {
    NapraviBrojac(o, 1);
    o.DodajULog(Uvecanja(2, 1));
    o.NapraviModule();
    std::mutex m;
    std::condition_variable cv;
    bool zauzet = false, pusti = false;
    std::thread drugi([&] {
        // brava lives until the lambda returns, which is only after pusti is set.
        auto brava = DM_PROVERA_BAZE->Zakljucaj();
        std::unique_lock l(m);
        zauzet = true;
        cv.notify_all();
        cv.wait(l, [&] { return pusti; });
    });
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return zauzet; });
    }

    // Called without m held, so the other thread stays in cv.wait keeping only the module lock.
    const bool rezultat = DM_PROVERA_BAZE->NovaSinhro(nullptr);
    {
        std::lock_guard l(m);
        // pusti is set under m and notified afterwards, so the waiting thread cannot miss it.
        pusti = true;
    }
    cv.notify_all();
    // Joined before the second run, so the module lock is released by then.
    drugi.join();

    EXPECT_FALSE(rezultat);
    EXPECT_THAT(o.shop.Log().Containing("TDM_PROVERA_BAZE::NovaSinhro  Sinhronizacija ili provera stanja je vec u toku"), SizeIs(1));
    EXPECT_EQ(Brojaci(o), std::vector<std::string>{"0"});
    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));
    EXPECT_EQ(Brojaci(o), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace sinhro_test
