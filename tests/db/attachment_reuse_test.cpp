// Attachments set aside by closing connections and taken back by opening ones, while
// reuse is on: the loop closes and opens its connections at every step, and each real
// attach costs the database client memory for good.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/attachment_reuse.h"
#include "db/connection.h"
#include "db/statement.h"
#include "support/fixture_connection.h"
#include "support/fixture_db.h"

namespace {

using test_support::FixtureDatabase;

class AttachmentReuseTest : public ::testing::Test {
protected:
    AttachmentReuseTest() { db::ReuseAttachments(true); }
    ~AttachmentReuseTest() override { db::ReuseAttachments(false); }

    // The attachments the server has on the database, the one that asks left out.
    std::string Attachments() const {
        return database.QueryColumn("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"
                                    " AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION")
            .front();
    }

    FixtureDatabase database{{"db_layer"}};
    db::ConnectionParams parameters = test_support::ConnectionParamsFor(database);
};

TEST_F(AttachmentReuseTest, ClosingAndOpeningAgainAttachesOnce) {
    db::Connection connection(parameters);
    const auto first = connection.AttachmentId();
    for (int i = 0; i < 20; ++i) {
        connection.Close();
        EXPECT_EQ(connection.AttachmentId(), first);
    }
    // Another connection with the same parameters takes what this one set aside.
    connection.Close();
    db::Connection other(parameters);
    EXPECT_EQ(other.AttachmentId(), first);
    EXPECT_EQ(Attachments(), "1");
}

// When a closed connection's attachment must not serve the next one.
struct NotHandedOn {
    const char* what;
    std::function<void(const FixtureDatabase&, db::ConnectionParams&)> between;  // after the close
    std::function<void(db::Connection&)> beforeClose = [](db::Connection&) {};
};

TEST_F(AttachmentReuseTest, AnAttachmentIsNotHandedOnWhenItCannotServe) {
    const std::vector<NotHandedOn> cases = {
        {"another character set", [](const FixtureDatabase&, db::ConnectionParams& next) { next.charset = "UTF8"; }},
        {"ended by the server meanwhile",
         [](const FixtureDatabase& fixture, db::ConnectionParams&) {
             // From another process, as an administrator would.
             fixture.RunSql("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION;");
         }},
        {"closed with its transaction open", [](const FixtureDatabase&, db::ConnectionParams&) {},
         [](db::Connection& connection) { connection.StartTransaction(); }},
        {"reuse turned off meanwhile",
         [](const FixtureDatabase&, db::ConnectionParams&) { db::ReuseAttachments(false); }},
    };
    for (const NotHandedOn& c : cases) {
        SCOPED_TRACE(c.what);
        db::ReuseAttachments(true);
        db::Connection connection(parameters);
        const auto first = connection.AttachmentId();
        c.beforeClose(connection);
        connection.Close();
        db::ConnectionParams next = parameters;
        c.between(database, next);

        db::Connection other(next);
        EXPECT_NE(other.AttachmentId(), first);
        db::Statement count(other, "SELECT COUNT(*) FROM ARTIKLI");
        count.Open();
        EXPECT_EQ(count.Field(0).AsInteger(), 3) << "the new attachment works";
    }
}

TEST_F(AttachmentReuseTest, FewAreSetAsideAndTurningReuseOffDetachesThem) {
    {
        std::vector<std::unique_ptr<db::Connection>> many;
        for (int i = 0; i < 10; ++i) {
            many.push_back(std::make_unique<db::Connection>(parameters));
            many.back()->Open();
        }
        EXPECT_EQ(Attachments(), "10");
    }
    EXPECT_EQ(Attachments(), "4") << "the surplus detached as the connections closed";

    db::ReuseAttachments(false);
    EXPECT_EQ(Attachments(), "0");
    db::Connection connection(parameters);
    connection.Open();
    connection.Close();
    EXPECT_EQ(Attachments(), "0") << "with reuse off a connection that closes detaches";
}

}  // namespace
