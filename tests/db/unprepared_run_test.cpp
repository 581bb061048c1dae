// Verbatim texts whose first words show they leave the transaction alone run
// unprepared: with the same effect, in the same transaction and with the same errors as
// a prepared run, outputs of procedures and RETURNING clauses included. A block that
// returns rows goes the prepared way and runs as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "support/fixture_connection.h"
#include "support/fixture_db.h"

namespace {

// Each Run builds a new statement from verbatim text, so no parameter parsing or earlier
// preparation is involved.
class UnpreparedRunTest : public ::testing::Test {
protected:
    // Notes reads through the fixture database rather than through the connection, so it shows
    // only what has been committed.
    std::vector<std::string> Notes() { return database.QueryColumn("SELECT BROJ FROM BELESKE ORDER BY BROJ"); }

    void Run(const std::string& sql) {
        db::Statement statement(connection);
        statement.SetVerbatimSql(sql);
        statement.Run();
    }

    test_support::FixtureDatabase database{{"db_layer"}};
    db::Connection connection{test_support::ConnectionParamsFor(database)};
};

// The expected rows trace through the texts. Row 1 is inserted, row 2 is inserted and then
// renumbered to 3, and the two blocks add rows 4 and 5. The procedure adds no row, MERGE sets row
// 1's TEKST to 'm', NOVA is created empty, and one of the three ARTIKLI rows is deleted.
TEST_F(UnpreparedRunTest, EveryKindTakesEffectInTheConnectionTransaction) {
    const char* const texts[] = {
        "INSERT INTO BELESKE (BROJ, TEKST) VALUES (1, 'a')",
        "insert into BELESKE (BROJ, TEKST) values (2, 'b') returning BROJ",
        "/* kasa */ UPDATE BELESKE SET BROJ = 3 WHERE BROJ = 2 RETURNING TEKST",
        "-- popravka\nEXECUTE BLOCK AS BEGIN INSERT INTO BELESKE (BROJ, TEKST) VALUES (4, 'c'); END",
        "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 5; INSERT INTO BELESKE (BROJ) VALUES (:N); SUSPEND; END",
        "EXECUTE PROCEDURE SABERI(1, 2)",
        "MERGE INTO BELESKE B USING RDB$DATABASE ON B.BROJ = 1 WHEN MATCHED THEN UPDATE SET TEKST = 'm'",
        "CREATE TABLE NOVA (A INTEGER)",
        "DELETE FROM ARTIKLI WHERE ID = 3",
    };
    // Every text runs inside this one transaction, which must still be open after each run.
    connection.StartTransaction();
    for (const char* sql : texts) {
        EXPECT_NO_THROW(Run(sql)) << sql;
        EXPECT_TRUE(connection.InTransaction()) << sql;
    }
    EXPECT_TRUE(Notes().empty());  // nothing committed behind the transaction's back
    connection.Commit();
    EXPECT_EQ(Notes(), (std::vector<std::string>{"1", "3", "4", "5"}));
    EXPECT_EQ(database.QueryColumn("SELECT TEKST FROM BELESKE WHERE BROJ = 1"), std::vector<std::string>{"m"});
    EXPECT_EQ(database.QueryColumn("SELECT COUNT(*) FROM ARTIKLI"), std::vector<std::string>{"2"});
    EXPECT_EQ(database.QueryColumn("SELECT COUNT(*) FROM NOVA"), std::vector<std::string>{"0"});
}

// Each failing text must throw the server's message and SQLCODE, whether the error comes from a
// missing table, a duplicate key, a division by zero or a syntax error. It must also leave the
// transaction open. After the commit only row 1 remains, so no failure undid the earlier insert.
TEST_F(UnpreparedRunTest, AFailureIsUndoneAloneWithTheServersError) {
    connection.StartTransaction();
    Run("INSERT INTO BELESKE (BROJ, TEKST) VALUES (1, 'a')");
    struct Failing {
        const char* sql;
        const char* text;
        int sqlCode;
    };
    const Failing failing[] = {
        {"INSERT INTO NO_SUCH_TABLE VALUES (1)", "NO_SUCH_TABLE", -204},
        {"INSERT INTO ARTIKLI (ID, NAZIV) VALUES (1, 'x')", "PRIMARY or UNIQUE KEY", -803},
        {"UPDATE BELESKE SET BROJ = BROJ / 0", "divide by zero", -802},
        {"INSERT INTO BELESKE (BROJ, TEKST) VALUES (2, 'b') garbage", "Token unknown", -104},
    };
    for (const Failing& f : failing) {
        try {
            Run(f.sql);
            ADD_FAILURE() << f.sql << " ran";
        } catch (const platform::DatabaseError& error) {
            EXPECT_NE(error.Message().find(f.text), std::string::npos) << error.Message();
            EXPECT_EQ(error.SqlCode(), f.sqlCode) << f.sql;
        }
        EXPECT_TRUE(connection.InTransaction()) << f.sql;
    }
    connection.Commit();
    EXPECT_EQ(Notes(), std::vector<std::string>{"1"});
}

// Without a transaction, row 1 shows up at once. Inside one, the rollback removes row 2, leaving
// only row 1.
TEST_F(UnpreparedRunTest, WithoutATransactionEachRunCommitsOnItsOwn) {
    Run("INSERT INTO BELESKE (BROJ, TEKST) VALUES (1, 'a')");
    EXPECT_EQ(Notes(), std::vector<std::string>{"1"});
    connection.StartTransaction();
    Run("INSERT INTO BELESKE (BROJ, TEKST) VALUES (2, 'b')");
    connection.Rollback();
    EXPECT_EQ(Notes(), std::vector<std::string>{"1"});
}

}  // namespace
