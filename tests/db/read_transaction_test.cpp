// Reads gathered in one transaction of a connection: they share it, it only reads, it
// ends with them whatever they met, and a transaction its owner began is neither ended
// nor undone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "db/connection.h"
#include "db/read_transaction.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "support/fixture_connection.h"
#include "support/fixture_db.h"

namespace {

using test_support::FixtureDatabase;

class ReadTransactionTest : public ::testing::Test {
protected:
    // Opens a statement on the fixture's connection and returns the first column of the first row
    // as an int64; the statement ends with the call.
    std::int64_t Read(const std::string& select) {
        db::Statement statement(connection, select);
        statement.Open();
        return statement.Field(0).AsInt64();
    }

    FixtureDatabase database{{"db_layer"}};
    db::Connection connection{test_support::ConnectionParamsFor(database)};
};

TEST_F(ReadTransactionTest, TheReadsShareOneTransactionThatEndsWithThemAlsoAfterAFailedRead) {
    // Each read asks for CURRENT_TRANSACTION, so equal numbers mean a shared transaction.
    const char* const kTransaction = "SELECT CURRENT_TRANSACTION FROM RDB$DATABASE";
    std::int64_t first = 0;
    {
        const db::ReadTransaction reads(connection);
        first = Read(kTransaction);
        // Division by zero makes this read throw, yet the next read still gets the same
        // transaction.
        EXPECT_THROW(Read("SELECT 1 / 0 FROM RDB$DATABASE"), platform::DatabaseError);
        EXPECT_EQ(Read(kTransaction), first);
    }
    // Leaving the scope ended the transaction, so the next read runs in a new one with another
    // number.
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_NE(Read(kTransaction), first);
}

TEST_F(ReadTransactionTest, ItOnlyReadsAndAWriteAmongTheReadsIsRefused) {
    const std::int64_t before = Read("SELECT COUNT(*) FROM BELESKE");
    {
        const db::ReadTransaction reads(connection);
        // MON$READ_ONLY is 1 when the current transaction is read-only.
        EXPECT_EQ(Read("SELECT T.MON$READ_ONLY FROM MON$TRANSACTIONS T WHERE T.MON$TRANSACTION_ID = CURRENT_TRANSACTION"),
                  1);
        db::Statement insert(connection, "INSERT INTO BELESKE (BROJ, TEKST) VALUES (1, 'x')");
        EXPECT_THROW(insert.Execute(), platform::DatabaseError);
    }
    // Counted through the fixture's own query, apart from this connection, so the refused insert
    // left no row.
    EXPECT_EQ(std::stoll(database.QueryColumn("SELECT COUNT(*) FROM BELESKE").front()), before);
}

TEST_F(ReadTransactionTest, ATransactionItsOwnerBeganIsJoinedAndLeftToTheOwner) {
    const std::int64_t before = Read("SELECT COUNT(*) FROM BELESKE");
    connection.StartTransaction();
    db::Statement insert(connection, "INSERT INTO BELESKE (BROJ, TEKST) VALUES (1, 'x')");
    insert.Execute();
    {
        const db::ReadTransaction reads(connection);
        // The read sees the uncommitted insert, so it runs inside the owner's transaction.
        EXPECT_EQ(Read("SELECT COUNT(*) FROM BELESKE"), before + 1);
    }
    // The ReadTransaction neither committed nor rolled back the owner's transaction.
    ASSERT_TRUE(connection.InTransaction());
    connection.Commit();
    EXPECT_EQ(std::stoll(database.QueryColumn("SELECT COUNT(*) FROM BELESKE").front()), before + 1);
}

}  // namespace
