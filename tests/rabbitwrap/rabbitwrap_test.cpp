// The broker bridge against the real RabbitMQ of scripts/services, with the operator's
// client on the other side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rabbitwrap/rabbitwrap.h"
#include "support/amqp_client.h"
#include "support/services.h"

using namespace std::chrono_literals;
using test_support::AmqpClient;
using test_support::AmqpMessage;
using test_support::Services;

namespace {

// One delivery as the consume callback saw it: the header pairs in arrival order, the body, the
// sender's user id, the bridge's token for acknowledging, and the broker's redelivered flag.
struct Delivery {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body, userId;
    int token = 0;
    bool redelivered = false;
};

// What the bridge called back, shared with its plain function callbacks.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::vector<Delivery> deliveries;
    std::vector<bool> sendResults;
    // Set by Note whenever any bridge callback runs on the test's own thread; the tests expect it
    // to stay false.
    bool callbackOnCallersThread = false;
    // The id of the test's thread, taken in the fixture constructor before any connection is made.
    std::thread::id caller;
    std::string queue;   // declared and consumed on every connection
    // When true, every connect declares the queue and starts consuming it.
    bool declare = true;

    // Every callback records through this method, so each change happens under the mutex and wakes
    // any WaitFor.
    void Note(const std::function<void()>& change) {
        const std::lock_guard<std::mutex> lock(mutex);
        if (std::this_thread::get_id() == caller) callbackOnCallersThread = true;
        change();
        changed.notify_all();
    }
    // The predicate is checked under the mutex. The method returns false if it is still false when
    // the limit runs out.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, done);
    }
    int Count(const std::string& event) {
        const std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
};

// The bridge takes plain function pointers with no context argument, so the callbacks reach the
// fixture's Recorder through this global. The fixture sets it in its constructor and resets it in
// its destructor.
Recorder* recorder = nullptr;

// Runs on every successful connect. When declaring is on, DeclareRcvExchange is asked to declare
// the queue, and its completion callback records "declared" and then starts consuming that queue.
void OnConnected() {
    recorder->Note([] { recorder->events.push_back("connected"); });
    // The unary plus turns each captureless lambda into the plain function pointer the bridge
    // expects.
    if (recorder->declare) DeclareRcvExchange(+[] {
            recorder->Note([] { recorder->events.push_back("declared"); });
            ReadMessageMQ(
                +[](char** names, char** values, intptr_t delivery, int token) {
                    Delivery d;
                    // names and values are parallel arrays ended by a null entry in names.
                    for (int i = 0; names[i] != nullptr; ++i) d.headers.emplace_back(names[i], values[i]);
                    // The delivery argument carries a pointer to a RabbitDelivery; the body is
                    // copied as exactly bodyLength bytes.
                    const auto* info = reinterpret_cast<const RabbitDelivery*>(delivery);
                    d.body.assign(info->body, info->bodyLength);
                    d.userId = info->userId;
                    d.redelivered = info->redelivered;
                    d.token = token;
                    recorder->Note([&] { recorder->deliveries.push_back(std::move(d)); });
                },
                recorder->queue.c_str());
        }, "", recorder->queue.c_str(), "TQ");
}

void OnClosed() {
    recorder->Note([] { recorder->events.push_back("closed"); });
}

// Records each send outcome in call order and hands the value back unchanged.
intptr_t OnSent(bool sent, intptr_t value) {
    recorder->Note([&] { recorder->sendResults.push_back(sent); });
    return value;
}

// Login of the operator's account, the client on the other side of the broker.
test_support::AmqpLogin Operator() {
    const auto& s = Services();
    return {s.amqpHost, s.amqpOperatorUser, s.amqpOperatorPassword, std::stoi(s.amqpPort)};
}

class RabbitWrapTest : public ::testing::Test {
protected:
    // The queue name joins the process id and a per-process counter. Parallel test processes and
    // successive tests therefore never share a queue. For example, the second test in process 4242
    // uses kolvira-test-4242-2.TQ.
    RabbitWrapTest() : operater(Operator()) {
        recorder = &record;
        record.caller = std::this_thread::get_id();
        static int counter = 0;
        record.queue = "kolvira-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".TQ";
    }
    // Disconnects before deleting the queue, so no consumer of the bridge is left on it.
    ~RabbitWrapTest() override {
        Disconnect();
        operater.DeleteQueue(record.queue);
        recorder = nullptr;
    }

    // A port of 0 means the configured port. The call returns nullptr on success, or a text giving
    // the reason for refusal.
    const char* ConnectAs(const std::string& password, int port = 0, int channel = 1) {
        const auto& s = Services();
        return Connect(OnConnected, OnClosed, s.amqpUser.c_str(), password.c_str(), s.amqpHost.c_str(),
                       port != 0 ? port : std::stoi(s.amqpPort), channel, "/", 30);
    }
    // Connects and waits until the queue is consumed.
    void ConnectAndConsume() {
        const char* error = ConnectAs(Services().amqpPassword);
        ASSERT_EQ(error, nullptr) << error;
        // Waits for one more "declared" than was seen before, so a reconnect waits for its own
        // declaration rather than an earlier one.
        ASSERT_TRUE(record.WaitFor([&] { return std::count(record.events.begin(), record.events.end(), "declared") >
                                                declaredBefore; }));
        ++declaredBefore;
        std::this_thread::sleep_for(200ms);  // the consume request follows the declared event
    }
    // index counts deliveries across all connections in the test, starting at 0. On timeout it
    // records a failure and returns an empty Delivery so the test can go on.
    Delivery NextDelivery(std::size_t index) {
        EXPECT_TRUE(record.WaitFor([&] { return record.deliveries.size() > index; }));
        const std::lock_guard<std::mutex> lock(record.mutex);
        return index < record.deliveries.size() ? record.deliveries[index] : Delivery{};
    }
    // The operator sends a message with only the tip header and no body.
    void Request(const std::string& tip) { operater.SendToQueue(record.queue, {{"tip", tip}}); }

    Recorder record;
    AmqpClient operater;
    // How many "declared" events ConnectAndConsume has already waited for.
    long declaredBefore = 0;
};

TEST_F(RabbitWrapTest, RefusedConnectionsReturnTheirReasonWithoutThePassword) {
    struct Case {
        const char* what;
        std::string password;
        int port, channel;
        const char* reason;
    };
    // The wrong password starts with "wrong-", so it never matches the real one, and no error text
    // may contain it.
    const std::string secret = "wrong-" + Services().amqpPassword;
    const std::vector<Case> cases = {
        {"bad password", secret, 0, 1, "login"},
        {"nobody listening", secret, 1, 1, "cannot reach"},
        {"no TCP port", secret, 70000, 1, "port"},
        {"no AMQP channel", Services().amqpPassword, 0, 0, "channel"},
    };
    // The cases cover port 1, where nothing listens; port 70000, which is beyond the TCP range;
    // and channel 0. Each must fail with its own reason and leave no open socket.
    for (const Case& c : cases) {
        const char* error = ConnectAs(c.password, c.port, c.channel);
        ASSERT_NE(error, nullptr) << c.what;
        const std::string text = error;
        EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(text.find(secret), std::string::npos) << c.what;
        EXPECT_FALSE(GetSocketStatus()) << c.what;
    }
    // A refused connection calls neither callback, so even after a pause no event may have been
    // recorded.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(record.events.empty());
}

TEST_F(RabbitWrapTest, DeliversHeadersBodyAndCheckedSenderOnItsOwnThreadsAndAcknowledges) {
    ConnectAndConsume();
    EXPECT_TRUE(GetSocketStatus());
    EXPECT_EQ(operater.ReadyMessages(record.queue), 0);  // created durable by the bridge
    operater.SendToQueue(record.queue, {{"tip", "prijava"}, {"uid", "abc"}, {"Zeta", "1"}}, true, "telo");

    const Delivery d = NextDelivery(0);
    EXPECT_EQ(d.headers, (std::vector<std::pair<std::string, std::string>>{{"tip", "prijava"}, {"uid", "abc"},
                                                                           {"Zeta", "1"}}));
    EXPECT_EQ(d.body, "telo");
    EXPECT_EQ(d.userId, Services().amqpOperatorUser);
    // Delivery callbacks run on the bridge's threads, never on the test's.
    EXPECT_FALSE(record.callbackOnCallersThread);

    AckMessageMQ(d.token);
    std::this_thread::sleep_for(300ms);
    Disconnect();
    // The acknowledgement is given 300 ms to reach the broker before the disconnect.
    EXPECT_EQ(operater.ReadyMessages(record.queue), 0);  // acknowledged: not back in the queue
    EXPECT_EQ(record.Count("closed"), 0);                 // the owner's close reports nothing
}

TEST_F(RabbitWrapTest, AnAcknowledgementAfterAReconnectAcknowledgesNothingElse) {
    ConnectAndConsume();
    Request("prijava");
    const int first = NextDelivery(0).token;
    Disconnect();  // unacknowledged: the broker puts it back

    ConnectAndConsume();
    const int second = NextDelivery(1).token;
    // The redelivered copy gets a new token on the new connection.
    EXPECT_NE(first, second);
    // Acknowledging the token from the closed connection must not acknowledge the current
    // delivery, so one message is ready again after the disconnect.
    AckMessageMQ(first);
    std::this_thread::sleep_for(300ms);
    Disconnect();
    EXPECT_EQ(operater.ReadyMessages(record.queue), 1);

    ConnectAndConsume();
    AckMessageMQ(NextDelivery(2).token);
    // The same delivery is read twice, so both acknowledgements use one token; the connection must
    // survive the repeat.
    AckMessageMQ(NextDelivery(2).token);  // twice: the second finds nothing
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(GetSocketStatus());
    Disconnect();
    EXPECT_EQ(operater.ReadyMessages(record.queue), 0);
}

// What a consumer that ended left unacknowledged comes back marked as delivered before;
// a new request does not.
TEST_F(RabbitWrapTest, ADeliveryLeftUnacknowledgedComesBackMarked) {
    ConnectAndConsume();
    Request("uploadFiles");
    // A first delivery of a fresh request carries no redelivered mark.
    EXPECT_FALSE(NextDelivery(0).redelivered);
    Disconnect();
    // Sent while no consumer is connected, so it waits in the queue behind the unacknowledged
    // copy.
    Request("uploadDb");
    ConnectAndConsume();
    // The returned copy arrives first, ahead of uploadDb, although uploadDb was queued while no
    // consumer was connected.
    const Delivery back = NextDelivery(1);
    EXPECT_EQ(back.headers, (std::vector<std::pair<std::string, std::string>>{{"tip", "uploadFiles"}}));
    EXPECT_TRUE(back.redelivered);
    AckMessageMQ(back.token);
    const Delivery next = NextDelivery(2);
    EXPECT_EQ(next.headers, (std::vector<std::pair<std::string, std::string>>{{"tip", "uploadDb"}}));
    EXPECT_FALSE(next.redelivered);
    AckMessageMQ(next.token);
    std::this_thread::sleep_for(300ms);
    Disconnect();
    EXPECT_EQ(operater.ReadyMessages(record.queue), 0);
}

// One scenario for ReturnsOver, named by its what field.
struct Returns {
    const char* what;
    bool handedBack;  // an earlier connection of the bridge left a request unacknowledged
    bool otherHolds;  // another consumer holds a request when the bridge begins consuming
};

class ReturnsOverTest : public RabbitWrapTest, public ::testing::WithParamInterface<Returns> {};

// What an ended consumer left unacknowledged is handed back ahead of every other
// message: once a request comes that is not such a copy, none is left to come. A
// consumer that still holds one when the bridge begins consuming (another program, or
// one whose end the broker has not yet seen) hands it back later, behind others: the
// bridge then never says that none is left.
TEST_P(ReturnsOverTest, OnlyOnceARequestThatIsNoCopyCameWhileNoOtherConsumerHeldOne) {
    const Returns returns = GetParam();
    std::unique_ptr<AmqpClient> other;
    if (returns.handedBack) {
        ConnectAndConsume();
        Request("uploadFiles");
        EXPECT_FALSE(NextDelivery(0).redelivered);
        Disconnect();
    } else if (returns.otherHolds) {
        // The bridge has not connected yet, so the operator declares the queue as durable. The
        // second client then takes the request and keeps it unacknowledged.
        operater.DeclareQueue(record.queue, true);
        Request("uploadFiles");
        other = std::make_unique<AmqpClient>(Operator());
        ASSERT_TRUE(other->TakeAndHold(record.queue, 10s));
    }
    // The index of the first delivery on the bridge's new connection. It is 1 when an earlier
    // connection already received delivery 0, and 0 otherwise.
    const std::size_t before = returns.handedBack ? 1 : 0;
    ConnectAndConsume();
    EXPECT_FALSE(ReturnsOver()) << "nothing delivered yet";
    if (returns.handedBack) {
        const Delivery back = NextDelivery(before);
        ASSERT_TRUE(back.redelivered);
        EXPECT_FALSE(ReturnsOver()) << "a copy came; another may follow";
        AckMessageMQ(back.token);
    }
    Request("uploadDb");
    // In HandedBack the copy sits at before and the fresh request at before + 1; in the other
    // cases the fresh request is the first delivery.
    const Delivery fresh = NextDelivery(returns.handedBack ? before + 1 : before);
    EXPECT_FALSE(fresh.redelivered);
    // After a fresh request, ReturnsOver is true for NothingLeft and HandedBack, and false for
    // AnotherHolds.
    EXPECT_EQ(ReturnsOver(), !returns.otherHolds);
    AckMessageMQ(fresh.token);
    if (returns.otherHolds) {
        // Destroying the other client hands its held request back; it comes to the bridge after
        // the fresh one, marked redelivered.
        other.reset();
        const Delivery late = NextDelivery(before + 1);
        EXPECT_TRUE(late.redelivered);
        EXPECT_EQ(late.headers, (std::vector<std::pair<std::string, std::string>>{{"tip", "uploadFiles"}}));
        AckMessageMQ(late.token);
        // Even after the late copy has come and been acknowledged, ReturnsOver stays false.
        EXPECT_FALSE(ReturnsOver());
    }
    Disconnect();
    EXPECT_FALSE(ReturnsOver()) << "without a connection";
}

// Each instance is named after its what field, for example Consumers/ReturnsOverTest/HandedBack.
INSTANTIATE_TEST_SUITE_P(Consumers, ReturnsOverTest,
                         ::testing::Values(Returns{"NothingLeft", false, false}, Returns{"HandedBack", true, false},
                                           Returns{"AnotherHolds", false, true}),
                         [](const ::testing::TestParamInfo<Returns>& returns) {
                             return std::string(returns.param.what);
                         });

TEST_F(RabbitWrapTest, DisconnectCancelsTheConsumerSoLaterRequestsStayQueued) {
    ConnectAndConsume();
    const auto start = std::chrono::steady_clock::now();
    Disconnect();
    // Disconnect must finish within 6 s; afterwards the consumer is gone, so a new request stays
    // ready instead of being delivered.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
    EXPECT_FALSE(GetSocketStatus());
    Request("prijava");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(record.deliveries.empty());
    EXPECT_EQ(operater.ReadyMessages(record.queue), 1);
}

// The stop of a program that still answers what it took: no delivery after the
// cancel, the acknowledgements go on, and what stays unacknowledged goes back to the queue
// with the connection.
TEST_F(RabbitWrapTest, StopConsumingTakesNoMoreWhileAcknowledgementsGoOn) {
    ConnectAndConsume();
    Request("prijava");
    Request("uploadFiles");
    const int first = NextDelivery(0).token;
    // StopConsuming returns 0 here. The broker may see the cancel a little later, so the loop
    // polls the consumer count for up to 10 s.
    EXPECT_EQ(StopConsuming(), 0);
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (operater.Consumers(record.queue) != 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(operater.Consumers(record.queue), 0);
    Request("uploadDb");
    // An acknowledgement on the same connection still works after the cancel.
    AckMessageMQ(first);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(record.deliveries.size(), 1U) << "a delivery after the cancel";
    EXPECT_TRUE(GetSocketStatus());
    // Reading again after StopConsuming returns 0, but it must neither register a consumer nor
    // deliver anything.
    EXPECT_EQ(ReadMessageMQ(+[](char**, char**, intptr_t, int) { recorder->Note([] { recorder->events.push_back("delivered"); }); },
                            record.queue.c_str()),
              0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(operater.Consumers(record.queue), 0) << "consumed again on the same connection";
    Disconnect();
    EXPECT_EQ(record.Count("delivered"), 0);
    // Two messages are left: the unacknowledged uploadFiles and the undelivered uploadDb; prijava
    // was acknowledged.
    EXPECT_EQ(operater.ReadyMessages(record.queue), 2) << "the acknowledged one came back, or another was lost";
}

TEST_F(RabbitWrapTest, SendsToTheFanOutExchangeAndToAQueueWithHeadersInOrder) {
    // The operator's fan-out listener and reply queue exist before the bridge sends, so neither
    // message is lost.
    const std::string fan = operater.ListenToFanOut();
    const std::string replies = operater.ReplyQueue();
    ConnectAndConsume();
    const std::string uid = "uid-" + record.queue;
    std::vector<std::string> names = {"API", "tip", "uid"}, values = {"OK", "stanjeSinhro", uid};
    // n and v point into the strings in names and values, which outlive both sends; the null
    // entries end the arrays.
    std::vector<char*> n, v;
    for (std::size_t i = 0; i < names.size(); ++i) {
        n.push_back(names[i].data());
        v.push_back(values[i].data());
    }
    n.push_back(nullptr);
    v.push_back(nullptr);
    // The send to the fan-out exchange passes "60000", which the receiver sees as the expiration.
    // The send to the reply queue carries a body and no expiration.
    SendMessageMQ("drelmo.fan", "", n.data(), v.data(), OnSent, true, "60000");
    SendMessageMQ(replies.c_str(), "red loga", n.data(), v.data(), OnSent, false, "");

    std::optional<AmqpMessage> fanned, direct;  // they may come in either order
    while (!fanned || !direct) {
        // Only messages whose uid header matches this test's are taken, so leftovers of other runs
        // are skipped.
        auto m = operater.Next(10s, [&](const AmqpMessage& sent) { return sent.Header("uid") == uid; });
        ASSERT_TRUE(m);
        (m->exchange == "drelmo.fan" ? fanned : direct) = std::move(m);
    }
    EXPECT_EQ(fanned->headers, (std::vector<std::pair<std::string, std::string>>{
                                   {"API", "OK"}, {"tip", "stanjeSinhro"}, {"uid", uid}}));
    EXPECT_EQ(fanned->expiration, "60000");
    EXPECT_EQ(fanned->body, "");
    EXPECT_EQ(direct->routingKey, replies);
    EXPECT_EQ(direct->expiration, "");
    EXPECT_EQ(direct->body, "red loga");
    // OnSent is called once per send, and both report success.
    EXPECT_TRUE(record.WaitFor([&] { return record.sendResults == std::vector<bool>{true, true}; }));
}

TEST_F(RabbitWrapTest, AnExistingQueueOfOtherSettingsIsTakenAsItIs) {
    operater.DeclareQueue(record.queue, false);  // not durable: declaring it durable would fail
    ConnectAndConsume();
    Request("prijava");
    // The first header is tip, the only one Request sets.
    EXPECT_EQ(NextDelivery(0).headers.at(0).second, "prijava");
}

TEST_F(RabbitWrapTest, ABrokerThatClosesTheChannelEndsTheConnectionWithTheClosedEvent) {
    ConnectAndConsume();
    // An empty header list: just the null end marker.
    std::vector<char*> none = {nullptr};
    // Publishing to an exchange that does not exist, with no send callback, makes the broker close
    // the channel. The bridge must report "closed" exactly once and drop the socket.
    SendMessageMQ("kolvira-no-such-exchange", "", none.data(), none.data(), nullptr, true, "");
    EXPECT_TRUE(record.WaitFor([&] { return std::count(record.events.begin(), record.events.end(), "closed") == 1; }));
    EXPECT_FALSE(GetSocketStatus());
}

}  // namespace
