// Dataset rows as JSON objects, read from a real Firebird database.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "db/connection.h"
#include "db/dataset.h"
#include "json/value.h"
#include "json/writer.h"
#include "services/helper.h"
#include "support/fixture_db.h"
#include "support/services.h"

namespace {

// One column of each type the databases hold, and rows to walk.
const char* const kSchema = R"(
CREATE TABLE TIPOVI (ID INTEGER NOT NULL PRIMARY KEY, S VARCHAR(20), C CHAR(3), SM SMALLINT,
  BI BIGINT, D DOUBLE PRECISION, F FLOAT, N NUMERIC(18,4), DT DATE, TM TIME, TS TIMESTAMP,
  B BOOLEAN, MEMO BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE BINARY);
INSERT INTO TIPOVI VALUES (1, 'a"b/' || ASCII_CHAR(10) || ASCII_CHAR(1), 'xy', -7, 5000000000,
  0.1e0 + 0.2e0, 2.5, 12.34, '2025-03-05', '09:30:00', '2025-03-05 14:07:59.9990', TRUE,
  'memo', 'bin');
INSERT INTO TIPOVI (ID) VALUES (2);
INSERT INTO TIPOVI (ID, S) VALUES (3, 'treci');
COMMIT;
)";

class JsonConversionTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        database = new test_support::FixtureDatabase();
        database->RunSql(kSchema);
    }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }

    JsonConversionTest() : connection(Params()) {}

    static db::ConnectionParams Params() {
        const auto& facts = test_support::Services();
        db::ConnectionParams params;
        params.server = facts.fbHost + "/" + facts.fbPort;
        params.database = database->Path();
        params.user = facts.fbUser;
        params.password = facts.fbPassword;
        return params;
    }

    std::unique_ptr<db::DataSet> Query(const std::string& sql) {
        auto dataSet = std::make_unique<db::DataSet>(connection);
        dataSet->SetSql(sql);
        return dataSet;
    }

    // The conversion's array as the request body carries it.
    static std::string Body(TRezultat<json::Array*>& result) {
        auto array = Preuzmi(result);
        return json::Write(*array);
    }

    static test_support::FixtureDatabase* database;
    db::Connection connection;
    THelper helper;
};

test_support::FixtureDatabase* JsonConversionTest::database = nullptr;

TEST_F(JsonConversionTest, EveryTypeGivesItsValueAndNullsGiveNoMember) {
    auto dataSet = Query("SELECT * FROM TIPOVI ORDER BY ID");
    auto result = helper.CdsUJson(*dataSet);
    ASSERT_TRUE(result->DajUspeh()) << result->DajPoruku();
    EXPECT_EQ(result->DajPoruku(), "");
    EXPECT_EQ(Body(result),
              R"([{"ID":1,"S":"a\\\"b\/\\n\\u0001","C":"xy ","SM":-7,"BI":5000000000,"D":0.3,)"
              R"("F":2.5,"N":12.34,"DT":"03\/05\/2025","TM":"12\/30\/1899 09:30",)"
              R"("TS":"03\/05\/2025 14:07","B":"UNDEF 5","MEMO":"memo","BIN":"UNDEF 15"},)"
              R"({"ID":2},{"ID":3,"S":"treci"}])");
}

TEST_F(JsonConversionTest, StringValuesAreEscapedOnceBeforeTheWriter) {
    auto dataSet = Query("SELECT S FROM TIPOVI WHERE ID = 1");
    auto result = helper.CdsUJson(*dataSet);
    auto array = Preuzmi(result);
    ASSERT_EQ(array->Size(), 1u);
    EXPECT_EQ(array->Items()[0].AsObject().GetString("S"), "a\\\"b/\\n\\u0001");
}

TEST_F(JsonConversionTest, NumberAndDateForms) {
    const struct {
        const char* expression;
        const char* text;  // as the request body carries it
    } cases[] = {
        {"CAST(-32768 AS SMALLINT)", "-32768"},
        {"CAST(2147483647 AS INTEGER)", "2147483647"},
        {"CAST(-9223372036854775808 AS BIGINT)", "-9223372036854775808"},
        {"0.1e0 + 0.2e0", "0.3"},
        {"CAST(1e20 AS DOUBLE PRECISION)", "1E20"},
        {"CAST(1e15 AS DOUBLE PRECISION)", "1E15"},
        {"CAST(999999999999999 AS DOUBLE PRECISION)", "999999999999999"},
        {"CAST(0.00001 AS DOUBLE PRECISION)", "1E-5"},
        {"CAST(0.0001 AS DOUBLE PRECISION)", "0.0001"},
        {"CAST(-1.5e-7 AS DOUBLE PRECISION)", "-1.5E-7"},
        {"CAST(3 AS DOUBLE PRECISION)", "3"},
        {"CAST(0 AS DOUBLE PRECISION)", "0"},
        {"CAST(123456789.123456789 AS DOUBLE PRECISION)", "123456789.123457"},
        {"CAST(-12.34 AS NUMERIC(18,4))", "-12.34"},
        {"CAST(1.23455 AS NUMERIC(18,5))", "1.2346"},
        {"CAST(1.23465 AS NUMERIC(18,5))", "1.2346"},
        {"CAST(2.00005 AS NUMERIC(18,5))", "2"},
        {"CAST(2.00015 AS NUMERIC(18,5))", "2.0002"},
        {"CAST(-0.5 AS NUMERIC(9,2))", "-0.5"},
        {"CAST(90000000000000.5 AS NUMERIC(18,1))", "90000000000000.5"},
        {"CAST(99999999999999.9999 AS NUMERIC(18,4))", "99999999999999.9999"},
        {"CAST(-12345678901234.5678 AS NUMERIC(18,4))", "-12345678901234.5678"},
        {"CAST(922337203685477.5807 AS NUMERIC(18,4))", "922337203685477.5807"},
        {"DATE '2025-12-31'", "\"12\\/31\\/2025\""},
        {"TIMESTAMP '2025-12-31 23:59:59.9999'", "\"12\\/31\\/2025 23:59\""},
        {"TIME '00:00:00'", "\"12\\/30\\/1899 00:00\""},
        // A note kept in a text BLOB travels as its text, escaped like any text column.
        {"CAST('a\"/' AS BLOB SUB_TYPE TEXT)", "\"a\\\\\\\"\\/\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        auto dataSet = Query(std::string("SELECT ") + c.expression + " AS V FROM RDB$DATABASE");
        auto result = helper.CdsUJson(*dataSet);
        ASSERT_TRUE(result->DajUspeh()) << result->DajPoruku();
        EXPECT_EQ(Body(result), std::string("[{\"V\":") + c.text + "}]");
    }
}

TEST_F(JsonConversionTest, DecimalBeyondTheRangeFailsAndKeepsNothing) {
    auto dataSet = Query(
        "SELECT ID, CAST(IIF(ID = 3, 900000000000000000.0, ID) AS NUMERIC(18,1)) AS N "
        "FROM TIPOVI ORDER BY ID");
    auto result = helper.CdsUJson(*dataSet);
    EXPECT_FALSE(result->DajUspeh());
    EXPECT_EQ(result->DajPoruku().rfind("Greska pri prevodu cdsa u JSON: ", 0), 0u)
        << result->DajPoruku();
    EXPECT_GT(result->DajPoruku().size(), std::string("Greska pri prevodu cdsa u JSON: ").size());
    EXPECT_THROW(result->DajVrednost(), std::runtime_error);
    // The walk stopped on the failing record.
    EXPECT_FALSE(dataSet->Eof());
    EXPECT_EQ(dataSet->FieldByName("ID").AsInteger(), 3);
}

TEST_F(JsonConversionTest, EmptyDatasetAndAllNullRecord) {
    auto empty = Query("SELECT * FROM TIPOVI WHERE ID < 0");
    auto none = helper.CdsUJson(*empty);
    ASSERT_TRUE(none->DajUspeh()) << none->DajPoruku();
    EXPECT_EQ(Body(none), "[]");

    auto nulls = Query(R"(SELECT CAST(NULL AS INTEGER) AS "mala", CAST(NULL AS VARCHAR(5)) AS V )"
                       "FROM RDB$DATABASE");
    auto oneEmpty = helper.CdsUJson(*nulls);
    ASSERT_TRUE(oneEmpty->DajUspeh()) << oneEmpty->DajPoruku();
    EXPECT_EQ(Body(oneEmpty), "[{}]");
}

TEST_F(JsonConversionTest, MemberNamesKeepCaseAndFieldOrder) {
    auto dataSet = Query(R"(SELECT ID AS "zadnji", S AS "Srednji", SM AS "A" FROM TIPOVI WHERE ID = 1)");
    auto result = helper.CdsUJson(*dataSet);
    EXPECT_EQ(Body(result), R"([{"zadnji":1,"Srednji":"a\\\"b\/\\n\\u0001","A":-7}])");
}

TEST_F(JsonConversionTest, WalksFromTheFirstRecordAndLeavesTheDatasetPastTheLast) {
    // A closed dataset is opened; an open one on its third record starts from the first.
    auto closed = Query("SELECT ID FROM TIPOVI ORDER BY ID");
    auto fromClosed = helper.CdsUJson(*closed);
    EXPECT_EQ(Body(fromClosed), R"([{"ID":1},{"ID":2},{"ID":3}])");
    EXPECT_TRUE(closed->Active());
    EXPECT_TRUE(closed->Eof());

    auto open = Query("SELECT ID FROM TIPOVI ORDER BY ID");
    open->Open();
    open->Next();
    open->Next();
    ASSERT_EQ(open->RecNo(), 3);
    auto fromOpen = helper.CdsUJson(*open);
    EXPECT_EQ(Body(fromOpen), R"([{"ID":1},{"ID":2},{"ID":3}])");
    EXPECT_TRUE(open->Active());
    EXPECT_TRUE(open->Eof());
}

TEST(EscapeJson, EscapesOnceAndTheWriterOnceMore) {
    const struct {
        std::string text, escaped, inBody;
    } cases[] = {
        {"a\"b", "a\\\"b", "\"a\\\\\\\"b\""},
        {"a\\b", "a\\\\b", "\"a\\\\\\\\b\""},
        {"a\nb", "a\\nb", "\"a\\\\nb\""},
        {"\t\r\b\f", "\\t\\r\\b\\f", "\"\\\\t\\\\r\\\\b\\\\f\""},
        {std::string("a\x01") + "b", "a\\u0001b", "\"a\\\\u0001b\""},
        {"\x1B", "\\u001B", "\"\\\\u001B\""},
        {"\x1F", "\\u001F", "\"\\\\u001F\""},
        {std::string(1, '\0'), "\\u0000", "\"\\\\u0000\""},
        {"03/05/2025", "03/05/2025", "\"03\\/05\\/2025\""},
        {"\x7F\xE8\x9A", "\x7F\xE8\x9A", "\"\x7F\xE8\x9A\""},
        {"", "", "\"\""},
    };
    THelper helper;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escaped);
        const std::string escaped = helper.EscapeJson(c.text);
        EXPECT_EQ(escaped, c.escaped);
        EXPECT_EQ(json::Write(json::Value(escaped)), c.inBody);
    }
}

}  // namespace
