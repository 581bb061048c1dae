// Statements per second of auto-committed single-row INSERTs: db::Statement against
// isql-fb running the same statements, each followed by COMMIT, on the same server.
// The limit is a minimal program over the Firebird client's own interface doing the same
// (fb_insert.h). The three take turns over several rounds, each round attaching anew,
// and their medians are compared, so that a disk flush that happens to be slow or a busy
// moment of the machine weighs on no side alone. The last lines are the ratios
// ours/limit and ours/isql.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "merenje.h"
#include "db/connection.h"
#include "db/statement.h"
#include "fb_insert.h"
#include "platform/exception.h"
#include "support/fixture_connection.h"
#include "support/fixture_db.h"
#include "support/services.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

std::string Name(int id) { return "artikal " + std::to_string(id); }

double RunIsql(const test_support::FixtureDatabase& database, int first, int rows) {
    std::string script;
    for (int id = first; id < first + rows; ++id)
        script += "INSERT INTO MERENJE (ID, NAZIV, IZNOS) VALUES (" + std::to_string(id) + ", '" + Name(id) + "', " +
                  std::to_string(id) + ".50);\nCOMMIT;\n";
    const auto start = Clock::now();
    database.RunSql(script);
    return merenje::Sekunde(start);
}

// Run, as the limit, leaves the count of rows changed unasked: Execute would ask for it
// in one more exchange per row.
double RunOurs(const test_support::FixtureDatabase& database, int first, int rows) {
    const auto start = Clock::now();
    db::Connection connection(test_support::ConnectionParamsFor(database));
    db::Statement insert(connection, "INSERT INTO MERENJE (ID, NAZIV, IZNOS) VALUES (:ID, :NAZIV, :IZNOS)");
    for (int id = first; id < first + rows; ++id) {
        insert.ParamByName("ID").SetAsInteger(id);
        insert.ParamByName("NAZIV").SetAsString(Name(id));
        insert.ParamByName("IZNOS").SetAsDecimal({static_cast<std::int64_t>(id) * 100 + 50, 2});
        insert.Run();
    }
    connection.Close();
    return merenje::Sekunde(start);
}

}  // namespace

int main() {
    try {
        const int rows = merenje::BrojIzOkruzenja("KOLVIRA_BENCH_ROWS", 2000);
        const int perRound = rows / kRounds > 0 ? rows / kRounds : 1;
        const int perSide = perRound * kRounds;
        test_support::FixtureDatabase database;
        database.RunSql("CREATE TABLE MERENJE (ID INTEGER NOT NULL PRIMARY KEY, NAZIV VARCHAR(40), IZNOS NUMERIC(18,2));");
        const auto& facts = test_support::Services();
        std::vector<double> isqlRates;
        std::vector<double> ourRates;
        std::vector<double> limitRates;
        int next = 1;
        // Seconds of one round of each side, from the next free id on.
        const std::function<double(int)> sides[] = {
            [&](int first) { return RunIsql(database, first, perRound); },
            [&](int first) { return RunOurs(database, first, perRound); },
            [&](int first) {
                return FirebirdInsertSeconds(database.ConnectionString(), facts.fbUser, facts.fbPassword, first, perRound);
            }};
        std::vector<double>* rates[] = {&isqlRates, &ourRates, &limitRates};
        // Each goes first in turn: none always finds the server just warmed by another.
        for (int round = 0; round < kRounds; ++round) {
            for (int turn = 0; turn < 3; ++turn) {
                const int side = (round + turn) % 3;
                rates[side]->push_back(perRound / sides[side](next));
                next += perRound;
            }
            std::printf("round %d: isql-fb %.0f, ours %.0f, limit %.0f statements/s\n", round, isqlRates.back(),
                        ourRates.back(), limitRates.back());
        }
        const auto stored = database.QueryColumn("SELECT COUNT(*) FROM MERENJE");
        if (stored.empty() || stored[0] != std::to_string(3 * perSide)) {
            std::fprintf(stderr, "db-insert: expected %d rows, found %s\n", 3 * perSide, stored.empty() ? "none" : stored[0].c_str());
            return 1;
        }
        const double isqlRate = merenje::Medijana(isqlRates);
        const double limitRate = merenje::Medijana(limitRates);
        const double ourRate = merenje::Medijana(ourRates);
        std::printf("rows per side: %d (%d rounds of %d, medians)\n", perSide, kRounds, perRound);
        std::printf("isql-fb: %.0f statements/s\n", isqlRate);
        std::printf("Firebird interface, minimal: %.0f statements/s\n", limitRate);
        std::printf("db::Statement: %.0f statements/s\n", ourRate);
        std::printf("db-insert-limit ratio: %.2f\n", ourRate / limitRate);
        std::printf("db-insert ratio: %.2f\n", ourRate / isqlRate);
        return 0;
    } catch (const platform::Exception& error) {
        std::fprintf(stderr, "db-insert: %s\n", error.Message().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "db-insert: %s\n", error.what());
    }
    return 1;
}
