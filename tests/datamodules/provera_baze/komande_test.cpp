// The commands that the server queues for the shops.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "datamodules/provera_baze/dm_provera_baze.h"
#include "platform/held_processes.h"
#include "platform/process_list.h"
#include "platform/process_start.h"
#include "services/globalne_vrednosti.h"
#include "support/datamodules/moduli.h"
#include "support/env_setting.h"

namespace test_moduli {
namespace {

// Puts SIN_CMD rows on the replication database and runs them through the data module's own
// cdsSinCMD, as a replication run would.
class KomandeTest : public ModuliTest {
protected:
    // DATUM and IDBAZE are SQL expressions.
    void Dodaj(std::int64_t id, const std::string& komanda, const std::string& datum, const std::string& idBaze,
               const std::string& folder, const std::string& program) {
        // The values are spliced into the SQL text. folder and program are quoted, but datum and
        // idBaze are not, so callers pass expressions such as NULL or CURRENT_TIMESTAMP + 1.
        // folder goes to CMD, komanda to KOMANDA.
        O().Replication().RunSql("INSERT INTO SIN_CMD (ID, CMD, DATUM, KOMANDA, PROGRAM, IDBAZE) VALUES (" +
                            std::to_string(id) + ", '" + folder + "', " + datum + ", '" + komanda + "', '" +
                            program + "', " + idBaze + "); COMMIT;");
    }
    // What the replication run does: read the batch above the position and hand it over.
    int Izvrsi(std::int64_t pozicija) {
        db::DataSet& komande = DM_PROVERA_BAZE->cdsSinCMD;
        // The dataset is closed before its ID parameter is set, so Open runs the query again with
        // the new position.
        komande.Close();
        komande.ParamByName("ID").SetAsInt64(pozicija);
        komande.Open();
        DM_PROVERA_BAZE->IzvrsiKomande(komande);
        // The count of rows the batch fetched. FiveRowsARun shows that a batch holds at most five.
        return komande.RecordCount();
    }
    std::string Pozicija() {
        // ID_WRITE of SIN_TBL's SIN_LOG row is where the command position is kept, one past each
        // consumed SIN_CMD row.
        return test_support::Shop::Value(O().Local(), "select ID_WRITE from SIN_TBL where TABELA = 'SIN_LOG';");
    }
    void PostaviPoziciju(std::int64_t pozicija) {
        // There is no WHERE, so every SIN_TBL row gets the position.
        O().Local().RunSql("UPDATE SIN_TBL SET ID_WRITE = " + std::to_string(pozicija) + "; COMMIT;");
    }
};

// In Firebird date arithmetic, + 1 adds one day, so commands dated kSutra have not yet expired.
const char* const kSutra = "CURRENT_TIMESTAMP + 1";

TEST_F(KomandeTest, OnlyValidCommandsMeantForThisShopAreCarriedOutAndEveryRowIsConsumed) {
    // magacin is what SIFRA_MAGACINA is set to, and izvrsena says whether a log line is expected.
    // Taken together, the cases show these rules: IDBAZE -1 reaches every shop, NULL reaches only
    // shop 0, and a shop with code -1 takes only rows for every shop. KOMANDA must be exactly CMD
    // or KILL, and a past or null date is skipped.
    const struct {
        const char* naziv;
        const char* komanda;
        const char* datum;
        const char* idBaze;
        int magacin;
        bool izvrsena;
    } slucajevi[] = {
        {"every shop", "CMD", kSutra, "-1", 12, true},
        {"this shop", "CMD", kSutra, "12", 12, true},
        {"another shop", "CMD", kSutra, "13", 12, false},
        {"null addressee", "CMD", kSutra, "NULL", 12, false},
        {"null addressee, shop 0", "CMD", kSutra, "NULL", 0, true},
        {"no warehouse code", "CMD", kSutra, "12", -1, false},
        {"no warehouse code, every shop", "CMD", kSutra, "-1", -1, true},
        {"expired", "CMD", "CURRENT_TIMESTAMP - 0.01", "-1", 12, false},
        {"no date", "CMD", "NULL", "-1", 12, false},
        {"lower case", "cmd", kSutra, "-1", 12, false},
        {"trailing blank", "CMD ", kSutra, "-1", 12, false},
        {"kill", "KILL", kSutra, "-1", 12, true},
        {"kill expired", "KILL", "CURRENT_TIMESTAMP - 0.01", "-1", 12, false},
        {"daily takings", "PAZAR", kSutra, "-1", 12, false},
        {"ddl", "DDL", kSutra, "-1", 12, false},
    };
    // Ids start at 2, so each case's row lies just above position id - 1 and is the only row that
    // run reads.
    std::int64_t id = 1;
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.naziv);
        ++id;
        // SIFRA_MAGACINA is global state, set again for each case before its row is run.
        SIFRA_MAGACINA = s.magacin;
        // A unique name that no process uses, so CMD fails to find anything to start and KILL has
        // nothing to end.
        const std::string program = "nema-programa-" + std::to_string(id);
        Dodaj(id, s.komanda, s.datum, s.idBaze, O().Root(), program);
        const std::size_t oznaka = O().Log().Mark();

        EXPECT_EQ(Izvrsi(id - 1), 1);

        // Nothing runs under that name, so nothing was ended.
        const std::string linija = std::string(s.komanda) == "KILL"
                                       ? "Sinhro_SinLog NIJE UGASEN CMD: " + program
                                       : "Sinhro_SinLog startujem CMD: " + O().Root() + " : " + program;
        const auto linije = O().Log().Entries(oznaka);
        EXPECT_EQ(test_support::Texts(linije), s.izvrsena ? std::vector<std::string>{linija} : std::vector<std::string>{});
        if (s.izvrsena) {
            EXPECT_EQ(linije[0].level, "Debug");
        }
        // The position reaches the row's id whether or not its command was carried out, so every
        // row is consumed once.
        EXPECT_EQ(Pozicija(), std::to_string(id));
    }
}

// Polls the condition every 20 ms for up to 10 seconds. It returns false once the deadline passes
// with the condition still false.
bool Sacekaj(const std::function<bool()>& uslov) {
    const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!uslov()) {
        if (std::chrono::steady_clock::now() > rok) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST_F(KomandeTest, CmdStartsTheProgramAndKillEndsTheProcess) {
    const std::string skripta = O().Root() + "/pokreni.sh";
    // The script touches a relative path, so the file shows up in Root only if the script ran with
    // Root as its working folder.
    std::ofstream(skripta) << "#!/bin/sh\ntouch pokrenut\n";
    chmod(skripta.c_str(), 0755);
    const std::string spavac = O().Root() + "/kolvira-spavac";
    // A copy of sleep under a name of its own, so the process can be counted and found by that
    // name alone.
    std::filesystem::copy_file("/bin/sleep", spavac);
    platform::ProgramRun spavanje;
    spavanje.program = spavac;
    spavanje.arguments = {"60"};
    ASSERT_TRUE(platform::StartDetached(spavanje).Started());
    ASSERT_TRUE(Sacekaj([] { return platform::CountOwnProcesses("kolvira-spavac") == 1; }));

    Dodaj(2, "CMD", kSutra, "-1", O().Root(), "pokreni.sh");
    // The KILL row names the program in upper case while the process name is lower case, so
    // matching a process ignores case. The empty folder is enough for KILL.
    Dodaj(3, "KILL", kSutra, "12", "", "KOLVIRA-SPAVAC");
    // Both rows lie above position 1, so one run carries out both.
    EXPECT_EQ(Izvrsi(1), 2);

    // Started in its own folder, which is also its working folder.
    EXPECT_TRUE(Sacekaj([&] { return std::filesystem::exists(O().Root() + "/pokrenut"); }));
    EXPECT_TRUE(Sacekaj([] { return platform::CountOwnProcesses("kolvira-spavac") == 0; }));
    EXPECT_EQ(Pozicija(), "3");
}

TEST_F(KomandeTest, KillFindsTheProgramOfAWindowsNameAndSaysWhenNothingEnded) {
    // Copies of sleep under names of their own: the point-of-sale program (as the places
    // table names it here) and another program.
    const std::string kasa = "kolvira-kasa-" + std::to_string(getpid());
    const std::string drugi = "kolvira-drugi-" + std::to_string(getpid());
    // Sets KOLVIRA_POS_EXE to the kasa name for this test's scope. The KILL of Pelorin.exe below
    // is expected to end that process.
    const test_support::EnvSetting mestoKase("KOLVIRA_POS_EXE", kasa);
    struct Pospremanje {
        std::vector<std::string> imena;
        // On every exit from the test, including a failed ASSERT, SIGKILL goes to any copies still
        // running.
        ~Pospremanje() {
            for (const std::string& ime : imena)
                for (const pid_t pid : platform::FindProcesses(ime)) kill(pid, SIGKILL);
        }
    } pospremanje{{kasa, drugi}};
    for (const std::string& ime : {kasa, drugi}) {
        std::filesystem::copy_file("/bin/sleep", O().Root() + "/" + ime);
        platform::ProgramRun spavanje;
        spavanje.program = O().Root() + "/" + ime;
        spavanje.arguments = {"60"};
        ASSERT_TRUE(platform::StartDetached(spavanje).Started());
    }
    ASSERT_TRUE(Sacekaj(
        [&] { return platform::CountOwnProcesses(kasa) == 1 && platform::CountOwnProcesses(drugi) == 1; }));

    // No process runs under this name, so its KILL must log NIJE UGASEN.
    const std::string nema = "kolvira-nema-" + std::to_string(getpid()) + ".exe";
    Dodaj(2, "KILL", kSutra, "-1", "", "Pelorin.exe");
    // The other copy is named with an upper-case .EXE added, and it must still be ended.
    Dodaj(3, "KILL", kSutra, "-1", "", drugi + ".EXE");
    Dodaj(4, "KILL", kSutra, "-1", "", nema);
    const std::size_t oznaka = O().Log().Mark();
    EXPECT_EQ(Izvrsi(1), 3);

    EXPECT_TRUE(Sacekaj(
        [&] { return platform::CountOwnProcesses(kasa) == 0 && platform::CountOwnProcesses(drugi) == 0; }));
    // One line per row, in row order: GASIM when something was ended, NIJE UGASEN when nothing
    // was.
    EXPECT_EQ(O().Log().Texts(oznaka),
              (std::vector<std::string>{"Sinhro_SinLog GASIM CMD: Pelorin.exe", "Sinhro_SinLog GASIM CMD: " + drugi + ".EXE",
                                        "Sinhro_SinLog NIJE UGASEN CMD: " + nema}));
    EXPECT_EQ(Pozicija(), "4");
}

TEST_F(KomandeTest, FiveRowsARun) {
    // Seven PAZAR rows, ids 2 to 8. PAZAR runs nothing, which leaves only the batching to observe.
    for (std::int64_t id = 2; id <= 8; ++id) Dodaj(id, "PAZAR", kSutra, "-1", "", "");
    // The first run reads ids 2 to 6 (five rows) and stops at 6. The second reads 7 and 8.
    EXPECT_EQ(Izvrsi(1), 5);
    EXPECT_EQ(Pozicija(), "6");
    EXPECT_EQ(Izvrsi(6), 2);
    EXPECT_EQ(Pozicija(), "8");
}

TEST_F(KomandeTest, PositionAfterARowWhoseUpdateFailed) {
    // The local database refuses the position of the rows listed in NEUSPEH.
    O().Local().RunSql(
        "CREATE TABLE NEUSPEH (ID BIGINT); CREATE EXCEPTION ODBIJENO 'pozicija odbijena'; COMMIT;"
        "SET TERM ^ ; CREATE TRIGGER SIN_TBL_ODBIJ FOR SIN_TBL BEFORE UPDATE AS BEGIN"
        " IF (EXISTS(SELECT 1 FROM NEUSPEH WHERE ID = NEW.ID_WRITE)) THEN EXCEPTION ODBIJENO; END^"
        " SET TERM ; ^ COMMIT;");
    // These rows sit after the trigger, which raises ODBIJENO when the new ID_WRITE is listed in
    // NEUSPEH.
    for (std::int64_t id = 11; id <= 13; ++id) Dodaj(id, "PAZAR", kSutra, "-1", "", "");
    const struct {
        std::int64_t neuspeli;
        const char* pozicija;
    } slucajevi[] = {{12, "13"}, {13, "12"}};
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.neuspeli);
        O().Local().RunSql("DELETE FROM NEUSPEH; INSERT INTO NEUSPEH VALUES (" + std::to_string(s.neuspeli) +
                             "); COMMIT;");
        // The previous case moved the position, so it is set back to 10 before each case.
        PostaviPoziciju(10);
        const std::size_t oznaka = O().Log().Mark();

        // All three rows are still fetched and counted, whichever one's update was refused.
        EXPECT_EQ(Izvrsi(10), 3);

        EXPECT_EQ(Pozicija(), s.pozicija);
        const auto linije = O().Log().Entries(oznaka);
        // One Critical line for the one refused update, with the command-error prefix and the
        // exception's message.
        ASSERT_EQ(linije.size(), 1u);
        EXPECT_EQ(linije[0].level, "Critical");
        EXPECT_EQ(linije[0].text.rfind("Sinhro_SinCMD  Greska kod izvrsavanja komande: ", 0), 0u);
        EXPECT_NE(linije[0].text.find("pozicija odbijena"), std::string::npos);
    }
}

TEST_F(KomandeTest, PositionBeyond32BitsIsStoredWhole) {
    // 3000000000 does not fit in a signed 32-bit integer, so the position must be stored and read
    // back as a 64-bit value.
    Dodaj(3000000000LL, "DDL", kSutra, "-1", "", "");
    EXPECT_EQ(Izvrsi(1), 1);
    EXPECT_EQ(Pozicija(), "3000000000");
}

}  // namespace
}  // namespace test_moduli
