// Statements that would end or replace the transaction they run in (COMMIT, ROLLBACK,
// their RETAIN forms, SET TRANSACTION) are told apart before they run and refused with
// an error; the connection and its transaction stay usable afterwards. The savepoint
// statements control the transaction too, but run inside it.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/params.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "support/fixture_connection.h"
#include "support/fixture_db.h"

namespace {

using test_support::FixtureDatabase;

const char* const kTransactionControl[] = {
    "COMMIT", "commit work", "COMMIT RETAIN", "ROLLBACK", "ROLLBACK WORK RETAIN", "SET TRANSACTION",
    "SET TRANSACTION READ ONLY SNAPSHOT",
};

const char* const kSavepoints[] = {
    "SAVEPOINT S1", "savepoint s1", "ROLLBACK TO SAVEPOINT S1", "ROLLBACK WORK TO S1", "RELEASE SAVEPOINT S1",
    "RELEASE SAVEPOINT S1 ONLY",
};

class TransactionControlTest : public ::testing::Test {
protected:
    std::int64_t Notes() {
        return std::stoll(database.QueryColumn("SELECT COUNT(*) FROM BELESKE").front());
    }

    FixtureDatabase database{{"db_layer"}};
    db::Connection connection{test_support::ConnectionParamsFor(database)};
};

TEST_F(TransactionControlTest, TheStatementTypeTellsTransactionControlApart) {
    for (const auto& kind : {std::vector<const char*>(std::begin(kTransactionControl), std::end(kTransactionControl)),
                             std::vector<const char*>(std::begin(kSavepoints), std::end(kSavepoints))}) {
        for (const char* sql : kind) {
            db::Statement statement(connection);
            statement.SetVerbatimSql(sql);
            EXPECT_TRUE(statement.ControlsTransaction()) << sql;
        }
    }
    const char* const others[] = {"SELECT 1 FROM RDB$DATABASE", "UPDATE BELESKE SET TEKST = 'x'",
                                  "EXECUTE BLOCK AS BEGIN END"};
    for (const char* sql : others) {
        db::Statement statement(connection);
        statement.SetVerbatimSql(sql);
        EXPECT_FALSE(statement.ControlsTransaction()) << sql;
    }
}

TEST_F(TransactionControlTest, RefusedInsideAConnectionTransactionWhichGoesOn) {
    db::Statement insert(connection, "INSERT INTO BELESKE (BROJ, TEKST) VALUES (:BROJ, 'x')");
    connection.StartTransaction();
    int number = 0;
    for (const char* sql : kTransactionControl) {
        insert.ParamByName("BROJ").SetAsInteger(++number);
        insert.Execute();
        db::Statement control(connection);
        control.SetVerbatimSql(sql);
        EXPECT_THROW(control.Execute(), platform::DatabaseError) << sql;
        EXPECT_THROW(control.Open(), platform::DatabaseError) << sql;
        EXPECT_THROW(control.ExecuteArray(std::vector<db::Params>(1)), platform::DatabaseError) << sql;
        EXPECT_TRUE(connection.InTransaction()) << sql;
    }
    // Nothing was committed or rolled back behind the connection's back.
    EXPECT_EQ(Notes(), 0);
    connection.Commit();
    EXPECT_EQ(Notes(), number);
}

TEST_F(TransactionControlTest, RefusedWithoutATransactionAndTheConnectionStaysUsable) {
    db::Statement insert(connection, "INSERT INTO BELESKE (BROJ, TEKST) VALUES (1, 'x')");
    for (const char* sql : kTransactionControl) {
        db::Statement control(connection);
        control.SetVerbatimSql(sql);
        try {
            control.Execute();
            ADD_FAILURE() << sql << " ran";
        } catch (const platform::DatabaseError& error) {
            EXPECT_NE(error.Message().find("transaction"), std::string::npos) << error.Message();
        }
        EXPECT_FALSE(connection.InTransaction()) << sql;
    }
    insert.Execute();
    EXPECT_EQ(Notes(), 1);
}

// A script's savepoints work inside the connection's transaction: what a rollback to a
// savepoint undoes is undone, and the transaction goes on.
TEST_F(TransactionControlTest, SavepointsRunInsideAConnectionTransaction) {
    connection.StartTransaction();
    const char* const steps[] = {
        "INSERT INTO BELESKE (BROJ, TEKST) VALUES (1, 'x')", "SAVEPOINT S1",
        "INSERT INTO BELESKE (BROJ, TEKST) VALUES (2, 'x')", "ROLLBACK TO SAVEPOINT S1",
        "RELEASE SAVEPOINT S1",
    };
    for (const char* sql : steps) {
        db::Statement statement(connection);
        statement.SetVerbatimSql(sql);
        EXPECT_NO_THROW(statement.Execute()) << sql;
    }
    EXPECT_TRUE(connection.InTransaction());
    connection.Commit();
    EXPECT_EQ(Notes(), 1);
}

}  // namespace
