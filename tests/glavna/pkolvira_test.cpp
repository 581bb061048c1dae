// The real program in both its forms, headless and windowed (on Qt's offscreen
// platform), against the shop's databases and the fake central service: the automatic
// loop replicates the statements waiting on the server.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <future>

#include "glavna_nit.h"
#include "platform/process_list.h"
#include "platform/process_start.h"
#include "prodavnica.h"

namespace glavna_test {
namespace {

// The real program, started from a copy of its own in the shop's folder, ended on
// request by SIGTERM.
class Program {
public:
    Program(Prodavnica& prodavnica, const std::vector<std::string>& argumenti,
            std::vector<std::pair<std::string, std::string>> okruzenje = {})
        : prodavnica_(prodavnica) {
        program_.program = prodavnica.KopirajProgram(PKOLVIRA_PROGRAM);
        program_.arguments = {"--" + prodavnica.Bazni()};
        program_.arguments.insert(program_.arguments.end(), argumenti.begin(), argumenti.end());
        program_.environment = std::move(okruzenje);
        program_.folder = prodavnica.Koren();
        program_.outputFile = prodavnica.Koren() + "/izlaz.txt";
        rad_ = std::async(std::launch::async, [this] { return platform::RunAndWait(program_, std::chrono::seconds(150)); });
    }

    platform::RunResult Zaustavi() {
        for (const pid_t pid : platform::FindProcesses(prodavnica_.ImePrograma())) {
            std::error_code greska;
            if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", greska) == prodavnica_.Koren())
                kill(pid, SIGTERM);
        }
        return rad_.get();
    }

private:
    Prodavnica& prodavnica_;
    platform::ProgramRun program_;
    std::future<platform::RunResult> rad_;
};

struct Oblik {
    const char* ime;
    std::vector<std::string> argumenti;  // after the base folder
    std::vector<std::pair<std::string, std::string>> okruzenje;
};

// Run one after the other: a second copy at the same time would refuse to start.
const Oblik kOblici[] = {{"headless", {"--headless"}, {}}, {"window", {}, {{"QT_QPA_PLATFORM", "offscreen"}}}};

void Proveri(const Oblik& oblik) {
    Prodavnica prodavnica({"0", "1"});
    prodavnica.DozvoliSinhro();
    prodavnica.PostaviPrekidace(0, false, false, false);
    prodavnica.lokalna.RunSql(
        "CREATE TABLE BROJAC (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER NOT NULL);\n"
        "COMMIT;\n"
        "UPDATE JQ_FISKAL SET AUTO_SINHRO = -1, PERIOD_SLANJA_PODATAKA = 15;\n"
        "UPDATE SYSTEM SET GODINA = 2025;\n"
        "INSERT INTO BROJAC (ID, N) VALUES (1, 0);\n"
        "INSERT INTO BROJAC (ID, N) VALUES (2, 0);\n"
        "INSERT INTO BROJAC (ID, N) VALUES (3, 0);");
    std::string log;
    for (int id = 2; id <= 4; ++id) {
        log += "INSERT INTO SIN_LOG (ID, SQL, \"USER\", TS, URADJENO, DATUM, TABELA, IDBAZE) VALUES (" +
               std::to_string(id) + ", 'UPDATE BROJAC SET N = N + 1 WHERE ID = " + std::to_string(id - 1) +
               "', 'SYSDBA', CURRENT_TIMESTAMP, 0, CURRENT_TIMESTAMP - 1, 'BROJAC', 12);\n";
    }
    prodavnica.sinhro.RunSql(log);

    Program program(prodavnica, oblik.argumenti, oblik.okruzenje);

    EXPECT_TRUE(Sacekaj(
        [&] {
            return prodavnica.lokalna.QueryColumn("SELECT ID_READ FROM SIN_TBL WHERE TABELA = 'SIN_LOG'") ==
                       std::vector<std::string>{"4"} &&
                   !prodavnica.sinhro.QueryColumn("SELECT SIFRA_MAGACINA FROM SIN_MAG WHERE IDBAZE = 12").empty();
        },
        std::chrono::seconds(60)));
    const platform::RunResult kraj = program.Zaustavi();

    EXPECT_EQ(kraj.outcome, platform::RunResult::Outcome::Exited);
    EXPECT_EQ(kraj.exitCode, 0);
    EXPECT_EQ(prodavnica.lokalna.QueryColumn("SELECT N FROM BROJAC ORDER BY ID"),
              (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(prodavnica.sinhro.QueryColumn("SELECT SIFRA_MAGACINA FROM SIN_MAG WHERE IDBAZE = 12"),
              std::vector<std::string>{"12"});
    EXPECT_TRUE(prodavnica.ImaLiniju("TGlavnaForma::bxSinhroClick Ukljuci sinhro click!!!"));
    EXPECT_TRUE(prodavnica.ImaLiniju("Gasim aplikaciju pkolvira."));
    EXPECT_EQ(prodavnica.servis.Requests().empty(), false) << "the tax-number check reached the service";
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
    Prodavnica prodavnica({"0", "1"});
    prodavnica.DozvoliSinhro();
    prodavnica.PostaviPrekidace(0, true, false, true);
    prodavnica.lokalna.RunSql(
        "UPDATE JQ_FISKAL SET AUTO_SINHRO = -1;\n"
        "INSERT INTO AC_CREDIT_HISTORY (ID, \"VALUE\", DATE_INSERT, CARD_ID, SIFRA_MAGACINA, POSLATO, GUID)"
        " VALUES (1, 120.5, CURRENT_TIMESTAMP, '0042', 12, 0, 'V-E2E-1');");
    const std::vector<std::string> guidovi = {"A0000000-0000-0000-0000-000000000001",
                                              "A0000000-0000-0000-0000-000000000002"};
    prodavnica.servis.SetReply("/sinhro/provera",
                               fakes::Reply::Body("{\"" + guidovi[0] + "\":\"\",\"" + guidovi[1] + "\":\"\"}"));

    Program program(prodavnica, {"--headless"});

    const auto poslato = [&] {
        return prodavnica.lokalna.QueryColumn("SELECT POSLATO FROM MP_FISK_Z WHERE IDZ IN (1, 2) ORDER BY IDZ");
    };
    EXPECT_TRUE(Sacekaj([&] { return poslato() == std::vector<std::string>{"1", "1"}; }, std::chrono::seconds(120)));
    EXPECT_TRUE(Sacekaj([&] {
        return prodavnica.lokalna.QueryColumn("SELECT POSLATO FROM AC_CREDIT_HISTORY") == std::vector<std::string>{"1"};
    }));
    const platform::RunResult kraj = program.Zaustavi();

    EXPECT_EQ(kraj.exitCode, 0);
    std::vector<std::string> poslati;
    for (const auto& zahtev : prodavnica.servis.Requests())
        if (zahtev.path == "/sinhro/insert") {
            const fakes::JsonValue telo = zahtev.Json().value();
            for (const auto& [guid, grupa] : telo.members) poslati.push_back(guid);
        }
    EXPECT_EQ(poslati, guidovi) << "each receipt sent once, in one batch";
    EXPECT_EQ(prodavnica.centralna.QueryColumn("SELECT BROJ_NEPOSLATIH_RACUNA FROM SIN_MAG WHERE SIFRA_MAGACINA = 12"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(prodavnica.centralna.QueryColumn("SELECT CARD_ID || ' ' || \"VALUE\" FROM AC_CREDIT_HISTORY"
                                               " WHERE GUID = 'V-E2E-1'"),
              std::vector<std::string>{"0042 120.5000"});
}

}  // namespace
}  // namespace glavna_test
