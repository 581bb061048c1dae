// Statements per second of the replication replay: 10,000 point-of-sale statements
// (INSERT, UPDATE and DELETE of receipt lines) in the server's log, replayed into the
// shop's database by the real replication run, batch after batch, the statements
// committed in groups together with their read position. The reference is isql-fb running the same
// statements, each followed by COMMIT, on the same server; the limit is isql-fb running
// them all in one transaction. Also the replay's peak memory. The last lines are the
// ratios replay/limit and replay/isql.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "merenje.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "platform/exception.h"
#include "support/datamodules/sinhro_okruzenje.h"
#include "support/fixture_db.h"

namespace {

using Clock = std::chrono::steady_clock;
using sinhro_test::SinhroOkruzenje;

const char* const kTabela =
    "CREATE TABLE STAVKE_RACUNA (ID INTEGER NOT NULL PRIMARY KEY, RACUN INTEGER NOT NULL, "
    "ARTIKAL VARCHAR(40), KOLICINA NUMERIC(18,3), CENA NUMERIC(18,2))";
const char* const kZbir = "SELECT COUNT(*) || '/' || COALESCE(SUM(KOLICINA), 0) || '/' || COALESCE(SUM(CENA), 0) "
                          "FROM STAVKE_RACUNA";

// Six of ten statements add a receipt line, three change a recent one, one deletes the
// oldest: every statement touches a row that exists at its turn.
std::vector<std::string> Iskazi(int broj) {
    std::vector<std::string> iskazi;
    std::deque<int> zivi;
    int sledeci = 1;
    for (int i = 0; i < broj; ++i) {
        const int vrsta = i % 10;
        if (vrsta < 6 || zivi.size() < 3) {
            const int id = sledeci++;
            iskazi.push_back("INSERT INTO STAVKE_RACUNA (ID, RACUN, ARTIKAL, KOLICINA, CENA) VALUES (" +
                             std::to_string(id) + ", " + std::to_string(id / 7 + 1) + ", 'artikal " +
                             std::to_string(id % 311) + "', 1.000, " + std::to_string(100 + id % 900) + ".50)");
            zivi.push_back(id);
        } else if (vrsta < 9) {
            const int id = zivi[zivi.size() - 1 - static_cast<std::size_t>(vrsta - 6)];
            iskazi.push_back("UPDATE STAVKE_RACUNA SET KOLICINA = KOLICINA + 1, CENA = CENA - 0.25 WHERE ID = " +
                             std::to_string(id));
        } else {
            iskazi.push_back("DELETE FROM STAVKE_RACUNA WHERE ID = " + std::to_string(zivi.front()));
            zivi.pop_front();
        }
    }
    return iskazi;
}

// jedanCommit: every statement in one transaction, which is what the server can do at
// best; otherwise each statement is committed on its own, as the replay commits them.
double Isql(const std::vector<std::string>& iskazi, const test_support::FixtureDatabase& baza, bool jedanCommit) {
    std::string skripta;
    for (const std::string& iskaz : iskazi) skripta += iskaz + (jedanCommit ? ";\n" : ";\nCOMMIT;\n");
    if (jedanCommit) skripta += "COMMIT;\n";
    const auto pocetak = Clock::now();
    baza.RunSql(skripta);
    return merenje::Sekunde(pocetak);
}

// As the program runs it: each run attaches its own connections anew.
double Replay(SinhroOkruzenje& o, std::int64_t poslednji) {
    o.NapraviModule();
    const auto pocetak = Clock::now();
    while (o.IdRead() < poslednji)
        if (!DM_PROVERA_BAZE->NovaSinhro(nullptr)) throw std::runtime_error("a replication run failed");
    const double trajanje = merenje::Sekunde(pocetak);
    o.UkloniModule();
    return trajanje;
}

}  // namespace

int main() {
    try {
        const int broj = merenje::BrojIzOkruzenja("KOLVIRA_BENCH_STATEMENTS", 10000);
        const std::vector<std::string> iskazi = Iskazi(broj);

        SinhroOkruzenje o("Critical");
        o.Izvrsi(o.VezaLokalna(), kTabela);
        std::vector<SinhroOkruzenje::Iskaz> log;
        for (int i = 0; i < broj; ++i) log.push_back({i + 2, iskazi[static_cast<std::size_t>(i)], "STAVKE_RACUNA"});
        o.DodajULog(log);
        test_support::FixtureDatabase referenca;
        referenca.RunSql(std::string(kTabela) + ";");
        test_support::FixtureDatabase granica;
        granica.RunSql(std::string(kTabela) + ";");

        const double isql = Isql(iskazi, referenca, false);
        const double isqlJednaTransakcija = Isql(iskazi, granica, true);
        const double replay = Replay(o, broj + 1);
        rusage upotreba{};
        getrusage(RUSAGE_SELF, &upotreba);

        const std::string nasZbir = o.Vrednost(o.VezaLokalna(), kZbir);
        for (const auto* baza : {&referenca, &granica}) {
            const auto njihovZbir = baza->QueryColumn(kZbir);
            if (njihovZbir.empty() || njihovZbir[0] != nasZbir) {
                std::fprintf(stderr, "replay: the databases differ: %s against %s\n", nasZbir.c_str(),
                             njihovZbir.empty() ? "nothing" : njihovZbir[0].c_str());
                return 1;
            }
        }
        const double isqlBrzina = broj / isql;
        const double granicaBrzina = broj / isqlJednaTransakcija;
        const double replayBrzina = broj / replay;
        std::printf("statements: %d (receipt lines: %s)\n", broj, nasZbir.c_str());
        std::printf("isql-fb, each committed: %.0f statements/s\n", isqlBrzina);
        std::printf("isql-fb, one transaction: %.0f statements/s\n", granicaBrzina);
        std::printf("replay: %.0f statements/s\n", replayBrzina);
        std::printf("replay peak memory: %.1f MB\n", static_cast<double>(upotreba.ru_maxrss) / 1024.0);
        std::printf("replay-limit ratio: %.2f\n", replayBrzina / granicaBrzina);
        std::printf("replay ratio: %.2f\n", replayBrzina / isqlBrzina);
        return 0;
    } catch (const platform::Exception& e) {
        std::fprintf(stderr, "replay: %s\n", e.Message().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "replay: %s\n", e.what());
    }
    return 1;
}
