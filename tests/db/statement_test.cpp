/*
 * These tests run db::Statement against a fixture database. They cover values of every column type
 * going in and coming back, text bytes left unconverted, and named parameters shared by several
 * occurrences. They also check verbatim text, row counts and procedure outputs, preparation
 * surviving a repeated connection, empty results, and reported errors. Array runs must fail as a
 * whole, naming the failing row.
 */
#include <gtest/gtest.h>

#include "db/connection.h"
#include "support/fixture_connection.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "support/fixture_db.h"

namespace {

using db::Decimal;
using db::Value;
using platform::DateTime;

// Google Test builds a new fixture for each TEST_F, so each test opens its own FixtureDatabase and
// Connection.
class StatementTest : public ::testing::Test {
protected:
    test_support::FixtureDatabase database{{"db_layer"}};
    db::Connection connection{test_support::ConnectionParamsFor(database)};

    // The bytes follow a repeatable pattern of i * 7 mod 256, so index 37 gives 259 % 256 = 3.
    // Because 7 and 256 share no factor, the first 256 bytes take every value once, zero and those
    // above 127 included.
    std::string Bytes(std::size_t length) {
        std::string bytes(length, '\0');
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 7 % 256);
        return bytes;
    }
};

// Each case binds `bound` into one column of TIPOVI and expects `read` back. The two differ where
// the column converts the value. Text "0.0001" in N4 reads as {1, 4}, integer 3 reads as {30000,
// 4}, and "ab" in C comes back padded with three spaces.
TEST_F(StatementTest, EveryTypeGoesInAndComesBackUnchanged) {
    const auto moment = DateTime::Encode({2025, 3, 5, 14, 7, 59, 123});
    const std::string text(100000, '\xE8');
    struct Case {
        const char* column;
        Value bound;
        Value read;
    };
    const Case cases[] = {
        {"S", Value::Integer(-32768), Value::Integer(-32768)},
        {"I", Value::Integer(2147483647), Value::Integer(2147483647)},
        {"B", Value::Integer(5000000000LL), Value::Integer(5000000000LL)},
        {"B", Value::Integer(-9223372036854775807LL), Value::Integer(-9223372036854775807LL)},
        {"F", Value::Float(2.5), Value::Float(2.5)},
        {"D", Value::Float(0.1), Value::Float(0.1)},
        {"N2", Value::FromDecimal({1234, 2}), Value::FromDecimal({1234, 2})},
        {"N4", Value::FromDecimal({999999999999999999LL, 4}), Value::FromDecimal({999999999999999999LL, 4})},
        {"N4", Value::Text("0.0001"), Value::FromDecimal({1, 4})},
        {"N4", Value::Integer(3), Value::FromDecimal({30000, 4})},
        {"N42", Value::FromDecimal({-1234, 2}), Value::FromDecimal({-1234, 2})},
        {"DT", Value::Date(moment), Value::Date(moment)},
        {"TM", Value::Time(moment), Value::Time(moment)},
        {"TS", Value::Timestamp(moment), Value::Timestamp(moment)},
        {"C", Value::Text("ab"), Value::Text("ab   ")},
        {"V", Value::Text("\xE8\x9A\x8A\xFF o'k"), Value::Text("\xE8\x9A\x8A\xFF o'k")},
        {"M", Value::Text(text), Value::Text(text)},
        {"BL", Value::Text(Bytes(70000)), Value::Text(Bytes(70000))},
        {"BO", Value::Boolean(true), Value::Boolean(true)},
        {"BO", Value::Boolean(false), Value::Boolean(false)},
        {"V", Value(), Value()},
        {"N4", Value(), Value()},
        {"M", Value(), Value()},
        {"TS", Value(), Value()},
    };
    // The table is emptied before every case so that the select on ID 1 finds only that case's
    // row.
    db::Statement clear(connection, "DELETE FROM TIPOVI");
    for (const auto& c : cases) {
        clear.Execute();
        const std::string column = c.column;
        // A new statement is built for each case because the column name is part of the SQL text.
        db::Statement insert(connection, "INSERT INTO TIPOVI (ID, " + column + ") VALUES (1, :VALUE)");
        insert.ParamByName("VALUE").SetValue(c.bound);
        EXPECT_EQ(insert.Execute(), 1) << column;
        db::Statement select(connection, "SELECT " + column + " FROM TIPOVI WHERE ID = :ID");
        // The lower-case "id" still finds the ":ID" parameter, since parameter names are matched
        // without regard to case.
        select.ParamByName("id").SetAsInteger(1);
        select.Open();
        // The failure message is cut to 40 characters because some values are 100000 bytes long.
        EXPECT_EQ(select.FieldByName(column), c.read) << column << " read as " << select.Field(0).AsString().substr(0, 40);
    }
}

// ASCII_VAL of each character and OCTET_LENGTH of 2 show that bytes 0xE8 and 0x8A were stored
// exactly as given.
TEST_F(StatementTest, TextBytesReachTheServerUntouched) {
    db::Statement insert(connection, "INSERT INTO TIPOVI (ID, V) VALUES (1, :V)");
    insert.ParamByName("V").SetAsString("\xE8\x8A");
    insert.Execute();
    db::Statement codes(connection,
                        "SELECT ASCII_VAL(SUBSTRING(V FROM 1 FOR 1)), ASCII_VAL(SUBSTRING(V FROM 2 FOR 1)), "
                        "OCTET_LENGTH(V) FROM TIPOVI");
    codes.Open();
    EXPECT_EQ(codes.Field(0).AsInteger(), 0xE8);
    EXPECT_EQ(codes.Field(1).AsInteger(), 0x8A);
    EXPECT_EQ(codes.Field(2).AsInteger(), 2);
}

// ":SR" and ":sr" are one parameter, so setting either one binds both places. With -1 every row
// counts, giving 3; with 2 only the row whose ID is 2 counts.
TEST_F(StatementTest, NamedParametersBindOnceAndSelectFirstTakesOne) {
    db::Statement count(connection, "SELECT COUNT(*) FROM ARTIKLI WHERE (ID = :SR OR :sr = -1)");
    count.ParamByName("SR").SetAsInteger(-1);
    count.Open();
    EXPECT_EQ(count.Field(0).AsInteger(), 3);
    count.ParamByName("sr").SetAsInteger(2);
    count.Open();
    EXPECT_EQ(count.Field(0).AsInteger(), 1);

    // The parameter after "first" sets the row limit, so a value of 2 yields IDs 1 and 2 in ID
    // order.
    db::Statement first(connection, "select first  :BROJ_RACUNA  A.ID,\r\n A.NAZIV from ARTIKLI A order by A.ID");
    first.ParamByName("broj_racuna").SetAsInteger(2);
    std::vector<int> ids;
    for (first.Open(); !first.Eof(); first.Next()) ids.push_back(first.FieldByName("id").AsInteger());
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
    EXPECT_FALSE(first.Active());  // the end closed the cursor and its transaction
    EXPECT_EQ(first.FieldByName("NAZIV").AsString(), "Mleko");  // the last row stays readable
}

TEST_F(StatementTest, VerbatimTextKeepsPsqlVariables) {
    // Statements that come from elsewhere run as the server should see them: here
    // ":N" is a variable of the block, not a parameter of ours.
    db::Statement block(connection);
    block.SetVerbatimSql(
        "EXECUTE BLOCK AS DECLARE N INTEGER = 41; BEGIN "
        "INSERT INTO BELESKE (BROJ, TEKST) VALUES (:N + 1, 'a:b'); END");
    // Verbatim text is not scanned for parameters, so ":N" reaches the server unchanged.
    EXPECT_EQ(block.Parameters().Count(), 0u);
    block.Execute();
    db::Statement read(connection, "SELECT BROJ, TEKST FROM BELESKE WHERE BROJ = 42");
    read.Open();
    ASSERT_FALSE(read.Eof());
    EXPECT_EQ(read.FieldByName("TEKST").AsString(), "a:b");

    // SetSql parses names again, which gives the one ":BROJ" parameter.
    block.SetSql("SELECT COUNT(*) FROM BELESKE WHERE BROJ = :BROJ");
    EXPECT_EQ(block.Parameters().Count(), 1u);  // the named form again after a verbatim one
}

// The update adds {1, 2}, which is 0.01, to rows with ID below 3, so it changes two rows and only
// the first two prices move.
TEST_F(StatementTest, ExecuteReportsRowsAndProcedureOutputs) {
    db::Statement update(connection, "UPDATE ARTIKLI SET CENA = CENA + :D WHERE ID < :ID");
    update.ParamByName("D").SetAsDecimal({1, 2});
    update.ParamByName("ID").SetAsInteger(3);
    EXPECT_EQ(update.Execute(), 2);
    EXPECT_EQ(database.QueryColumn("SELECT CENA FROM ARTIKLI ORDER BY ID"),
              (std::vector<std::string>{"55.91", "130.00", "18.00"}));

    // After Execute, the procedure's outputs are read by name, and names match without regard to
    // case, as "zbir" shows.
    db::Statement procedure(connection, "EXECUTE PROCEDURE SABERI(:A, :B)");
    procedure.ParamByName("A").SetAsInteger(100000);
    procedure.ParamByName("B").SetAsInteger(100000);
    procedure.Execute();
    EXPECT_EQ(procedure.FieldByName("zbir").AsInteger(), 200000);
    // 100000 * 100000 = 10000000000 does not fit in 32 bits, which is why the output is read with
    // AsInt64.
    EXPECT_EQ(procedure.FieldByName("PROIZVOD").AsInt64(), 10000000000LL);

    // Run is Execute without the count.
    procedure.ParamByName("A").SetAsInteger(7);
    // B keeps its earlier value of 100000, so the sum is 7 + 100000 = 100007 and the product is 7
    // * 100000 = 700000.
    procedure.Run();
    EXPECT_EQ(procedure.FieldByName("zbir").AsInteger(), 100007);
    EXPECT_EQ(procedure.FieldByName("PROIZVOD").AsInt64(), 700000);
}

// Handing a statement its own connection again, as a module does when it moves its
// statements onto a connection for every piece of work, must not throw its preparation
// away: the server keeps the one statement it prepared.
TEST_F(StatementTest, ItsOwnConnectionGivenAgainKeepsItPrepared) {
    db::Statement procedure(connection, "EXECUTE PROCEDURE SABERI(:A, :B)");
    // The query finds this attachment's server statements whose text holds "PROCEDURE SABERI".
    // Writing it as 'PROCEDURE ' || 'SABERI' keeps the monitoring query from matching its own
    // text.
    const std::string server = "SELECT MON$STATEMENT_ID FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = " +
                               std::to_string(connection.AttachmentId()) +
                               " AND MON$SQL_TEXT CONTAINING 'PROCEDURE ' || 'SABERI'";
    const auto run = [&](int a) {
        procedure.SetConnection(connection);
        procedure.ParamByName("A").SetAsInteger(a);
        procedure.ParamByName("B").SetAsInteger(1);
        procedure.Execute();
        return procedure.FieldByName("zbir").AsInteger();
    };
    EXPECT_EQ(run(1), 2);
    // After the first run exactly one such statement exists.
    const std::vector<std::string> prepared = database.QueryColumn(server);
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(run(2), 3);
    // The same statement ID after the second run shows that setting the same connection again did
    // not prepare it anew.
    EXPECT_EQ(database.QueryColumn(server), prepared);
}

// Before any row has been read, Eof is already true, and fields read as an empty string and 0. An
// unknown field name still throws.
TEST_F(StatementTest, EmptyResultReadsAsNulls) {
    db::Statement none(connection, "SELECT ID, NAZIV FROM ARTIKLI WHERE ID < 0");
    none.Open();
    EXPECT_TRUE(none.Eof());
    EXPECT_EQ(none.FieldByName("NAZIV").AsString(), "");
    EXPECT_EQ(none.FieldByName("ID").AsInteger(), 0);
    EXPECT_THROW(none.FieldByName("NEMA"), platform::DatabaseError);
}

TEST_F(StatementTest, MistakesAndServerErrorsAreReported) {
    // ":ID" is never set, so Open must refuse with a message that names the parameter.
    db::Statement unset(connection, "SELECT COUNT(*) FROM ARTIKLI WHERE ID = :ID");
    try {
        unset.Open();
        FAIL() << "ran without a value";
    } catch (const platform::DatabaseError& error) {
        EXPECT_EQ(error.Message(), "No value for parameter 'ID'");
    }
    EXPECT_THROW(unset.ParamByName("NEMA"), platform::DatabaseError);

    db::Statement missing(connection, "INSERT INTO NO_SUCH_TABLE VALUES (1)");
    try {
        missing.Execute();
        FAIL() << "inserted into a missing table";
    } catch (const platform::DatabaseError& error) {
        EXPECT_NE(error.Message().find("Table unknown"), std::string::npos) << error.Message();
        EXPECT_NE(error.Message().find("NO_SUCH_TABLE"), std::string::npos) << error.Message();
        // The server's own SQLCODE is passed through along with its message text.
        EXPECT_EQ(error.SqlCode(), -204);
    }

    db::Statement duplicate(connection, "INSERT INTO ARTIKLI (ID, NAZIV) VALUES (1, 'x')");
    try {
        duplicate.Execute();
        FAIL() << "inserted a duplicate key";
    } catch (const platform::DatabaseError& error) {
        EXPECT_NE(error.Message().find("PRIMARY or UNIQUE KEY"), std::string::npos) << error.Message();
    }
}

// Row index 2 lacks BROJ and breaks NOT NULL. The error starts with "Array row 2: ", using the
// zero-based index, and no row of the array remains.
TEST_F(StatementTest, ArrayRunIsAllOrNothing) {
    db::Statement insert(connection, "INSERT INTO BELESKE (BROJ, TEKST) VALUES (:BROJ, :TEKST)");
    std::vector<db::Params> rows(5);
    for (int i = 0; i < 5; ++i) {
        if (i != 2) rows[i].Set("BROJ", Value::Integer(i));  // the third row breaks NOT NULL
        rows[i].Set("TEKST", Value::Text("red " + std::to_string(i)));
    }
    try {
        insert.ExecuteArray(rows);
        FAIL() << "the third row was accepted";
    } catch (const platform::DatabaseError& error) {
        // rfind with a start position of 0 returns 0 only when the message begins with the prefix.
        EXPECT_EQ(error.Message().rfind("Array row 2: ", 0), 0u) << error.Message();
        EXPECT_NE(error.Message().find("BROJ"), std::string::npos) << error.Message();
    }
    EXPECT_EQ(database.QueryColumn("SELECT COUNT(*) FROM BELESKE"), std::vector<std::string>{"0"});

    // Inside the connection's transaction only the array's own rows are undone.
    connection.StartTransaction();
    db::Statement before(connection, "INSERT INTO BELESKE (BROJ, TEKST) VALUES (99, 'pre')");
    before.Execute();
    EXPECT_THROW(insert.ExecuteArray(rows), platform::DatabaseError);
    connection.Commit();
    EXPECT_EQ(database.QueryColumn("SELECT BROJ FROM BELESKE"), std::vector<std::string>{"99"});

    // Once row 2 has BROJ, all five rows go in, and together with row 99 the table holds 6.
    rows[2].Set("BROJ", Value::Integer(2));
    EXPECT_EQ(insert.ExecuteArray(rows), 5);
    EXPECT_EQ(database.QueryColumn("SELECT COUNT(*) FROM BELESKE"), std::vector<std::string>{"6"});
}

// Row 1 sets nothing, so ID and CENA both bind NULL. "ID = NULL" matches no row, so two rows
// change and the price of ID 2 stays at 129.99.
TEST_F(StatementTest, ArrayRowsWithoutValuesBindNull) {
    db::Statement update(connection, "UPDATE ARTIKLI SET CENA = :CENA WHERE ID = :ID");
    std::vector<db::Params> rows(3);
    rows[0].Set("ID", Value::Integer(1));
    rows[0].Set("CENA", Value::FromDecimal({100, 2}));
    rows[2].Set("ID", Value::Integer(3));
    rows[2].Set("CENA", Value::FromDecimal({300, 2}));
    EXPECT_EQ(update.ExecuteArray(rows), 2);
    EXPECT_EQ(database.QueryColumn("SELECT CENA FROM ARTIKLI ORDER BY ID"),
              (std::vector<std::string>{"1.00", "129.99", "3.00"}));
}

// RunArray returns no count but fails the same way, naming row index 1 and leaving no rows behind.
TEST_F(StatementTest, ArrayRunWithoutCountIsAllOrNothingToo) {
    db::Statement insert(connection, "INSERT INTO BELESKE (BROJ, TEKST) VALUES (:BROJ, :TEKST)");
    std::vector<db::Params> rows(3);
    for (int i = 0; i < 3; ++i) {
        if (i != 1) rows[i].Set("BROJ", Value::Integer(i));  // the second row breaks NOT NULL
        rows[i].Set("TEKST", Value::Text("red " + std::to_string(i)));
    }
    try {
        insert.RunArray(rows);
        FAIL() << "the second row was accepted";
    } catch (const platform::DatabaseError& error) {
        EXPECT_EQ(error.Message().rfind("Array row 1: ", 0), 0u) << error.Message();
    }
    EXPECT_EQ(database.QueryColumn("SELECT COUNT(*) FROM BELESKE"), std::vector<std::string>{"0"});

    // With row 1 fixed, all three rows are inserted in a single run.
    rows[1].Set("BROJ", Value::Integer(1));
    insert.RunArray(rows);
    EXPECT_EQ(database.QueryColumn("SELECT BROJ FROM BELESKE ORDER BY BROJ"), (std::vector<std::string>{"0", "1", "2"}));
}

}  // namespace
