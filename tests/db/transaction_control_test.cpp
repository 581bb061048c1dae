// Statements that would end or replace the transaction they run in (COMMIT, ROLLBACK,
// their RETAIN forms, SET TRANSACTION) are told apart before they run and refused with
// an error; the connection and its transaction stay usable afterwards.
#include <gtest/gtest.h>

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

class TransactionControlTest : public ::testing::Test {
protected:
    std::int64_t Notes() {
        return std::stoll(database.QueryColumn("SELECT COUNT(*) FROM BELESKE").front());
    }

    FixtureDatabase database{{"db_layer"}};
    db::Connection connection{test_support::ConnectionParamsFor(database)};
};

TEST_F(TransactionControlTest, TheStatementTypeTellsTransactionControlApart) {
    for (const char* sql : kTransactionControl) {
        db::Statement statement(connection);
        statement.SetVerbatimSql(sql);
        EXPECT_TRUE(statement.ControlsTransaction()) << sql;
    }
    const char* const others[] = {"SAVEPOINT S1", "ROLLBACK TO SAVEPOINT S1", "RELEASE SAVEPOINT S1",
                                  "SELECT 1 FROM RDB$DATABASE", "UPDATE BELESKE SET TEKST = 'x'",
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

}  // namespace
