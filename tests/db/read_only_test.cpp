// A statement or dataset that says it only reads runs, outside a transaction of the
// connection, in a read-only transaction of its own; a write through it is refused and
// changes nothing. Inside the connection's transaction it runs there like any other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "support/fixture_connection.h"
#include "support/fixture_db.h"

namespace {

// 1 when the transaction the statement runs in is read-only.
const char* const kReadOnlyTransaction =
    "SELECT T.MON$READ_ONLY FROM MON$TRANSACTIONS T WHERE T.MON$TRANSACTION_ID = CURRENT_TRANSACTION";

class ReadOnlyTest : public ::testing::Test {
protected:
    std::vector<std::string> Prices() const { return database.QueryColumn("SELECT CENA FROM ARTIKLI ORDER BY ID"); }

    test_support::FixtureDatabase database{{"db_layer"}};
    db::Connection connection{test_support::ConnectionParamsFor(database)};
};

TEST_F(ReadOnlyTest, OnlyAReadOnlyQueryOnItsOwnRunsInAReadOnlyTransaction) {
    const struct {
        bool readOnly;
        bool inConnectionTransaction;
        int expected;
    } cases[] = {{true, false, 1}, {false, false, 0}, {true, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "read-only " << c.readOnly << ", in the connection's transaction "
                                        << c.inConnectionTransaction);
        if (c.inConnectionTransaction) connection.StartTransaction();
        db::Statement statement(connection, kReadOnlyTransaction);
        statement.SetReadOnly(c.readOnly);
        statement.Open();
        EXPECT_EQ(statement.Field(0).AsInteger(), c.expected);
        statement.Close();
        db::DataSet dataset(connection);
        dataset.SetSql(kReadOnlyTransaction);
        dataset.SetReadOnly(c.readOnly);
        dataset.Open();
        EXPECT_EQ(dataset.Fields(0).AsInteger(), c.expected);
        dataset.Close();
        connection.Rollback();
    }
}

TEST_F(ReadOnlyTest, AWriteOnItsOwnIsRefusedAndInTheConnectionsTransactionItRuns) {
    const std::vector<std::string> before = Prices();
    db::Statement update(connection, "UPDATE ARTIKLI SET CENA = 0");
    update.SetReadOnly(true);
    EXPECT_THROW(update.Execute(), platform::DatabaseError);
    EXPECT_EQ(Prices(), before);

    // The refusal leaves nothing behind: the connection and the statement go on.
    connection.StartTransaction();
    EXPECT_EQ(update.Execute(), 3);
    connection.Commit();
    EXPECT_EQ(Prices(), (std::vector<std::string>{"0.00", "0.00", "0.00"}));
}

}  // namespace
