/*
 * Checks db::Connection against a fixture database reached through the server. A connection
 * attaches on first use by a statement or by Open, detaches on Close, and attaches again when next
 * used. Outside a transaction each statement commits on its own, while StartTransaction holds work
 * until Commit, Rollback or Close; the fixture's QueryColumn looks from another attachment, so it
 * sees only committed work. Further tests check what the monitoring tables report about this
 * process, recovery after the server ends an attachment, error texts that leave out the password,
 * the connect time-out against a listener that never answers, and that no embedded engine library
 * is mapped into the process.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>

#include "db/connection.h"
#include "support/fixture_connection.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "support/env_setting.h"
#include "support/fixture_db.h"
#include "support/silent_listener.h"

namespace {

using test_support::FixtureDatabase;

// readlink does not end the text with a zero byte, so the string is built from the returned
// length, with one byte of the buffer kept spare.
std::string OwnExecutable() {
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// Opening the statement attaches the connection if it is not attached yet, which the first test
// relies on.
std::int64_t Count(db::Connection& connection, const std::string& table) {
    db::Statement count(connection, "SELECT COUNT(*) FROM " + table);
    count.Open();
    return count.Field(0).AsInt64();
}

class ConnectionTest : public ::testing::Test {
protected:
    // database is declared first, so it exists before connection takes its parameters from it and
    // is destroyed after it.
    FixtureDatabase database{{"db_layer"}};
    db::Connection connection{test_support::ConnectionParamsFor(database)};
};

TEST_F(ConnectionTest, OpensOnFirstUseAndAgainAfterClose) {
    // Building the connection does not attach it; the Count below does.
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(Count(connection, "ARTIKLI"), 3);
    EXPECT_TRUE(connection.Connected());
    const auto first = connection.AttachmentId();

    connection.Close();
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(Count(connection, "ARTIKLI"), 3);
    EXPECT_TRUE(connection.Connected());
    // Reopening after Close gives a different attachment in this fixture.
    EXPECT_NE(connection.AttachmentId(), first);
}

TEST_F(ConnectionTest, EachStatementCommitsOnItsOwnOutsideATransaction) {
    db::Statement insert(connection, "INSERT INTO BELESKE (BROJ, TEKST) VALUES (1, 'a')");
    insert.Execute();
    // Seen by another attachment at once: it was committed.
    EXPECT_EQ(database.QueryColumn("SELECT COUNT(*) FROM BELESKE"), std::vector<std::string>{"1"});
}

TEST_F(ConnectionTest, ATransactionHoldsWorkUntilCommitOrRollback) {
    db::Statement insert(connection, "INSERT INTO BELESKE (BROJ, TEKST) VALUES (:BROJ, 'x')");

    connection.StartTransaction();
    EXPECT_TRUE(connection.InTransaction());
    // A second StartTransaction inside an open one throws instead of nesting.
    EXPECT_THROW(connection.StartTransaction(), platform::DatabaseError);
    insert.ParamByName("BROJ").SetAsInteger(1);
    insert.Execute();
    EXPECT_EQ(Count(connection, "BELESKE"), 1);  // visible inside
    // The other attachment still sees no rows, because the insert is not committed.
    EXPECT_EQ(database.QueryColumn("SELECT COUNT(*) FROM BELESKE"), std::vector<std::string>{"0"});
    connection.Rollback();
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(Count(connection, "BELESKE"), 0);

    connection.StartTransaction();
    insert.ParamByName("BROJ").SetAsInteger(2);
    insert.Execute();
    connection.Commit();
    EXPECT_EQ(database.QueryColumn("SELECT BROJ FROM BELESKE"), std::vector<std::string>{"2"});

    connection.StartTransaction();
    insert.ParamByName("BROJ").SetAsInteger(3);
    insert.Execute();
    connection.Close();  // rolls back
    EXPECT_FALSE(connection.InTransaction());
    // Only row 2 remains: row 1 was rolled back and row 3 was discarded by Close.
    EXPECT_EQ(database.QueryColumn("SELECT BROJ FROM BELESKE"), std::vector<std::string>{"2"});
}

TEST_F(ConnectionTest, CloseEndsAnOpenCursorAndItsTransaction) {
    db::Statement query(connection, "SELECT ID FROM ARTIKLI ORDER BY ID");
    query.Open();
    EXPECT_TRUE(query.Active());
    // Close also ends the cursor, so the query becomes inactive and stands at Eof.
    connection.Close();
    EXPECT_FALSE(connection.Connected());
    EXPECT_FALSE(query.Active());
    EXPECT_TRUE(query.Eof());
    query.Open();  // prepared again on the new attachment
    // Because of ORDER BY ID, the first field read is article ID 1.
    EXPECT_EQ(query.Field(0).AsInteger(), 1);
}

TEST_F(ConnectionTest, MonitoringTablesShowOurExecutable) {
    db::Statement own(connection,
                      "SELECT MON$REMOTE_PROCESS, MON$REMOTE_PID FROM MON$ATTACHMENTS "
                      "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    own.Open();
    // MON$REMOTE_PROCESS holds the full path of this executable and MON$REMOTE_PID holds its
    // process id.
    EXPECT_EQ(own.FieldByName("MON$REMOTE_PROCESS").AsString(), OwnExecutable());
    EXPECT_EQ(own.FieldByName("MON$REMOTE_PID").AsInt64(), getpid());

    // The shell's count of its own attachments, by path in another letter case.
    db::Connection second(test_support::ConnectionParamsFor(database));
    second.Open();
    db::Statement count(connection,
                        "SELECT COUNT(*) FROM MON$ATTACHMENTS \r\nWHERE UPPER(MON$REMOTE_PROCESS) = UPPER(:prog)");
    std::string path = OwnExecutable();
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    count.ParamByName("prog").SetAsString(path);
    count.Open();
    EXPECT_EQ(count.Field(0).AsInteger(), 2);

    db::Statement id(connection, "SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    id.Open();
    // AttachmentId agrees with what the server reports as CURRENT_CONNECTION.
    EXPECT_EQ(id.Field(0).AsInt64(), connection.AttachmentId());
    EXPECT_NE(second.AttachmentId(), connection.AttachmentId());
}

TEST_F(ConnectionTest, RecoversAfterTheServerEndedTheAttachment) {
    db::Connection idle(test_support::ConnectionParamsFor(database));
    db::Statement count(idle, "SELECT COUNT(*) FROM ARTIKLI");
    EXPECT_FALSE(idle.Ping());  // not attached yet
    count.Open();
    // With the statement closed, idle stays attached but runs nothing, so the delete below, which
    // takes only MON$STATE = 0, can match it.
    count.Close();
    EXPECT_TRUE(idle.Ping());

    // What the shell's refresh does to this program's idle attachments.
    db::Statement end(connection,
                      "DELETE FROM MON$ATTACHMENTS \r\nWHERE UPPER(MON$REMOTE_PROCESS) = UPPER(:prog) \r\nAND MON$STATE = 0 "
                      "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
    end.ParamByName("prog").SetAsString(OwnExecutable());
    // Only idle matches, since the asking connection is excluded by CURRENT_CONNECTION.
    EXPECT_EQ(end.Execute(), 1);

    // The connection notices the loss only when it is used: the next Open fails and Ping turns
    // false.
    EXPECT_THROW(count.Open(), platform::DatabaseError);
    EXPECT_FALSE(idle.Ping());
    // After Close the connection is detached, so Ping stays false until count.Open attaches
    // afresh.
    idle.Close();
    EXPECT_FALSE(idle.Ping());
    count.Open();
    EXPECT_EQ(count.Field(0).AsInteger(), 3);
    EXPECT_TRUE(idle.Ping());
}

TEST(Connection, ErrorsCarryTheServersTextButNeverThePassword) {
    FixtureDatabase database;
    auto params = test_support::ConnectionParamsFor(database);
    params.password = "Wrong-Secret-71";
    db::Connection wrong(params);
    try {
        wrong.Open();
        FAIL() << "attached with a wrong password";
    } catch (const platform::DatabaseError& error) {
        // The server's text names the password as the cause of the failure, yet the password
        // itself never appears in the message.
        EXPECT_NE(error.Message().find("password"), std::string::npos) << error.Message();
        EXPECT_EQ(error.Message().find("Wrong-Secret-71"), std::string::npos) << error.Message();
    }
    // A failed Open leaves the connection detached.
    EXPECT_FALSE(wrong.Connected());

    params = test_support::ConnectionParamsFor(database);
    params.database = database.Folder() + "/missing.fdb";
    db::Connection missing(params);
    try {
        missing.Open();
        FAIL() << "attached to a missing file";
    } catch (const platform::DatabaseError& error) {
        // The message names the file that could not be found.
        EXPECT_NE(error.Message().find("missing.fdb"), std::string::npos) << error.Message();
        EXPECT_EQ(error.Message().find(params.password), std::string::npos);
    }
}

// A server that takes the connection and never answers costs the attachment the connect
// time-out, not the client's own three minutes.
TEST(Connection, AServerThatNeverAnswersIsGivenUpAfterTheConnectTimeout) {
    test_support::SilentListener silent;
    // The time-out is set to 2 seconds for this test.
    const test_support::EnvSetting timeout("KOLVIRA_CONNECT_TIMEOUT", "2");
    db::ConnectionParams params;
    params.server = "127.0.0.1/" + std::to_string(silent.Port());
    params.database = "/tmp/never-answered.fdb";
    params.user = "SYSDBA";
    params.password = "irrelevant";
    db::Connection connection(params);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(connection.Open(), platform::DatabaseError);
    const auto waited = std::chrono::steady_clock::now() - start;
    // A wait of at least 1 s shows the attempt really waited, and staying under 30 s shows the
    // time-out, not the client's own limit, ended it.
    EXPECT_GE(waited, std::chrono::seconds(1));
    EXPECT_LT(waited, std::chrono::seconds(30));
    EXPECT_FALSE(connection.Connected());
}

// Every attachment goes through the server, a local path through the loopback one: the
// embedded engine never comes into the process, not even to try a path that the server
// refused. Its locks, held past a failed attachment, met the connection's own lock in
// both orders.
TEST(Connection, AttachmentsGoThroughTheServerAndNeverLoadTheEmbeddedEngine) {
    FixtureDatabase database;
    auto params = test_support::ConnectionParamsFor(database);
    params.database = database.Folder() + "/missing.fdb";
    db::Connection missing(params);
    // The refused path is tried first, so any fallback to the embedded engine after a refusal
    // would already be mapped by the time of the check below.
    EXPECT_THROW(missing.Open(), platform::DatabaseError);

    params = test_support::ConnectionParamsFor(database);
    // An empty server means a local path, and it must still reach the database through the
    // loopback server.
    params.server.clear();
    db::Connection local(params);
    db::Statement protocol(local,
                           "SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    protocol.Open();
    // The server fills MON$REMOTE_PROTOCOL only for attachments that came through it; an empty
    // value means an embedded attachment.
    EXPECT_FALSE(protocol.Field(0).AsString().empty()) << "attached without the server";

    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    // /proc/self/maps lists every library mapped into this process, so a name containing libEngine
    // would mean the embedded engine was loaded.
    EXPECT_EQ(mapped.find("libEngine"), std::string::npos);
}

}  // namespace
