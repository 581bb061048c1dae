/*
 * Two threads share one Connection, and each one inserts 150 rows in its own range of numbers.
 * After each insert a thread reads the row back by number and counts the rows in its range. Any
 * mismatch raises `wrong`, and any thrown platform exception raises `failed`. The test expects
 * both counters to stay at zero and the table to end with 300 rows, so neither thread's results
 * may pick up the other's work.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "db/connection.h"
#include "db/dataset.h"
#include "support/fixture_connection.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "support/fixture_db.h"

namespace {

TEST(SharedConnection, TwoThreadsTakeTurnsWithoutMixingTheirWork) {
    test_support::FixtureDatabase database{{"db_layer"}};
    db::Connection connection{test_support::ConnectionParamsFor(database)};
    constexpr int kRounds = 150;
    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};

    // Thread 1 writes numbers 1000 to 1149 and thread 2 writes 2000 to 2149. The count query
    // covers thread * 1000 to thread * 1000 + 999, so it sees only the calling thread's rows and
    // must read i + 1 after round i.
    auto work = [&](int thread) {
        try {
            db::Statement insert(connection, "INSERT INTO BELESKE (BROJ, TEKST) VALUES (:BROJ, :TEKST)");
            db::Statement select(connection, "SELECT TEKST FROM BELESKE WHERE BROJ = :BROJ");
            db::DataSet mine(connection);
            mine.SetSql("SELECT COUNT(*) AS BROJ FROM BELESKE WHERE BROJ BETWEEN :OD AND :DO");
            mine.ParamByName("OD").SetAsInteger(thread * 1000);
            mine.ParamByName("DO").SetAsInteger(thread * 1000 + 999);
            for (int i = 0; i < kRounds; ++i) {
                const int number = thread * 1000 + i;
                const std::string text = "nit " + std::to_string(thread) + " red " + std::to_string(i);
                insert.ParamByName("BROJ").SetAsInteger(number);
                insert.ParamByName("TEKST").SetAsString(text);
                insert.Execute();
                select.ParamByName("BROJ").SetAsInteger(number);
                select.Open();
                if (select.Field(0).AsString() != text) ++wrong;
                select.Close();
                // The count is closed and opened again every round so that each round reads a new
                // result rather than the one from the round before.
                mine.Close();
                mine.Open();
                if (mine.FieldByName("BROJ").AsInteger() != i + 1) ++wrong;
            }
        } catch (const platform::Exception&) {
            ++failed;
        }
    };
    std::thread first(work, 1);
    std::thread second(work, 2);
    first.join();
    second.join();

    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    // 2 * kRounds gives 300, one row for each insert made by either thread.
    EXPECT_EQ(database.QueryColumn("SELECT COUNT(*) FROM BELESKE"), std::vector<std::string>{std::to_string(2 * kRounds)});
}

}  // namespace
