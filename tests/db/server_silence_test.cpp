// A server (or the path to it) that stops answering halfway through an attachment, a
// detach or a service-manager attach costs the caller the connect time-out, not the
// minutes or hours TCP takes to give up: the call fails with a clear error, the client
// keeps no connection of it, and other attachments of the process go on untouched.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "db/connection.h"
#include "db/service_manager.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "support/datamodules/prosledjivac.h"
#include "support/env_setting.h"
#include "support/fixture_connection.h"
#include "support/fixture_db.h"
#include "support/services.h"
#include "support/silent_listener.h"

namespace {

constexpr int kTimeOutSeconds = 3;
// The time-out is the behaviour under test; the margin only takes a loaded machine.
constexpr auto kBound = std::chrono::seconds(kTimeOutSeconds + 10);
// How long the test waits before it lets a call that is still waiting go.
constexpr auto kPatience = std::chrono::seconds(60);

struct Outcome {
    bool ended = false;
    double seconds = 0;
    bool failed = false;
    std::string error;
};

// Runs the call on a thread of its own; when it has not ended after kPatience, release()
// takes the path away so that it ends and the test can.
Outcome Measure(const std::function<void()>& call, const std::function<void()>& release) {
    const auto start = std::chrono::steady_clock::now();
    auto running = std::async(std::launch::async, call);
    Outcome outcome;
    outcome.ended = running.wait_for(kPatience) == std::future_status::ready;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!outcome.ended) release();
    try {
        running.get();
    } catch (const platform::DatabaseError& error) {
        outcome.failed = true;
        outcome.error = error.Message();
    }
    return outcome;
}

// The process's TCP connections whose far end is the given loopback port: the client's
// own side of every connection made through a forwarding port.
int ConnectionsTo(int port) {
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    while (dirent* entry = folder ? readdir(folder) : nullptr) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (entry->d_name[0] != '.' && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == port)
            ++count;
    }
    if (folder) closedir(folder);
    return count;
}

db::ConnectionParams Through(const test_support::FixtureDatabase& database, int port) {
    db::ConnectionParams params = test_support::ConnectionParamsFor(database);
    params.server = "127.0.0.1/" + std::to_string(port);
    return params;
}

std::int64_t CountRows(db::Connection& connection) {
    db::Statement count(connection, "SELECT COUNT(*) FROM RDB$RELATIONS");
    count.Open();
    return count.Field(0).AsInt64();
}

// The short time-out is set only around the calls that meet the silence: an attachment
// that must succeed keeps the usual one, which a busy machine's server meets.
test_support::EnvSetting ShortTimeOut() { return {"KOLVIRA_CONNECT_TIMEOUT", std::to_string(kTimeOutSeconds)}; }

class ServerSilence : public ::testing::Test {
protected:
    test_support::FixtureDatabase database;
    int serverPort = std::stoi(test_support::Services().fbPort);
};

TEST_F(ServerSilence, AnAttachmentWhoseServerFallsSilentAfterItsFirstAnswerFailsWithinTheTimeOut) {
    sinhro_test::Prosledjivac path(serverPort);
    path.UtihniPosleOdgovora();
    const db::ConnectionParams params = Through(database, path.Port());

    // Another attachment of the process works on meanwhile, on a thread of its own.
    db::Connection bystander(test_support::ConnectionParamsFor(database));
    ASSERT_GT(CountRows(bystander), 0);
    const test_support::EnvSetting timeOut = ShortTimeOut();
    std::atomic<bool> done{false};
    std::atomic<int> bystanderFailures{0};
    std::thread working([&] {
        while (!done) {
            try {
                CountRows(bystander);
            } catch (const platform::DatabaseError&) {
                ++bystanderFailures;
            }
        }
    });

    // Twice: a failed attach leaves nothing behind that spoils the next.
    for (int attempt = 0; attempt < 2; ++attempt) {
        db::Connection connection(params);
        const Outcome outcome = Measure([&] { connection.Open(); }, [&] { path.Zaustavi(); });
        EXPECT_TRUE(outcome.ended) << "the attach still waits after " << outcome.seconds << " s";
        EXPECT_LT(outcome.seconds, std::chrono::duration<double>(kBound).count());
        EXPECT_TRUE(outcome.failed);
        EXPECT_NE(outcome.error.find(std::to_string(kTimeOutSeconds) + " s"), std::string::npos) << outcome.error;
        EXPECT_EQ(outcome.error.find(params.password), std::string::npos);
        EXPECT_FALSE(connection.Connected());
        EXPECT_EQ(ConnectionsTo(path.Port()), 0) << "attempt " << attempt;
        if (!outcome.ended) break;
    }
    done = true;
    working.join();
    EXPECT_EQ(bystanderFailures, 0);
    EXPECT_GT(CountRows(bystander), 0);
}

TEST_F(ServerSilence, ADetachThatGetsNoAnswerIsAbandonedWithinTheTimeOutAndTheNextAttachWorks) {
    sinhro_test::Prosledjivac path(serverPort);
    db::Connection connection(Through(database, path.Port()));
    database.RunSql("CREATE TABLE HELD (N INTEGER);");
    connection.StartTransaction();
    db::Statement insert(connection, "INSERT INTO HELD (N) VALUES (1)");
    insert.Execute();
    db::Statement open(connection, "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS");
    open.Open();

    path.Zamrzni();
    const Outcome outcome = [&] {
        const test_support::EnvSetting timeOut = ShortTimeOut();
        return Measure([&] { connection.Close(); }, [&] { path.Zaustavi(); });
    }();
    EXPECT_TRUE(outcome.ended) << "the detach still waits after " << outcome.seconds << " s";
    EXPECT_LT(outcome.seconds, std::chrono::duration<double>(kBound).count());
    EXPECT_FALSE(outcome.failed) << outcome.error;
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(ConnectionsTo(path.Port()), 0);

    // The connection goes on: its next use attaches anew, here over a path that answers.
    sinhro_test::Prosledjivac answering(serverPort);
    connection.SetParameters(Through(database, answering.Port()));
    EXPECT_GT(CountRows(connection), 0);
}

TEST_F(ServerSilence, AServiceManagerAttachToASilentServerFailsWithinTheTimeOut) {
    sinhro_test::Prosledjivac afterFirstAnswer(serverPort);
    afterFirstAnswer.UtihniPosleOdgovora();
    auto neverAnswers = std::make_unique<test_support::SilentListener>();
    struct Case {
        const char* name;
        int port;
        std::function<void()> release;
    };
    const Case cases[] = {
        {"never answers", neverAnswers->Port(), [&] { neverAnswers.reset(); }},
        {"silent after the first answer", afterFirstAnswer.Port(), [&] { afterFirstAnswer.Zaustavi(); }},
    };
    const test_support::ServiceFacts& facts = test_support::Services();
    const test_support::EnvSetting timeOut = ShortTimeOut();
    for (const Case& c : cases) {
        const db::ServiceTarget target{"127.0.0.1/" + std::to_string(c.port), facts.fbUser, facts.fbPassword};
        const Outcome outcome = Measure([&] { db::ServiceManager manager(target); }, c.release);
        EXPECT_TRUE(outcome.ended) << c.name << ": the attach still waits after " << outcome.seconds << " s";
        EXPECT_LT(outcome.seconds, std::chrono::duration<double>(kBound).count()) << c.name;
        EXPECT_TRUE(outcome.failed) << c.name;
        EXPECT_EQ(outcome.error.find(facts.fbPassword), std::string::npos) << c.name;
        EXPECT_EQ(ConnectionsTo(c.port), 0) << c.name;
    }
}

}  // namespace
