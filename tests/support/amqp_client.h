#pragma once
// The operator's side of the broker for tests, benchmarks and the demo: a plain,
// synchronous AMQP client over rabbitmq-c that publishes requests with headers and
// reads what the agent sends to the fan-out exchange or to a reply queue.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct AmqpMessage {
    std::string exchange, routingKey;  // where it was published
    std::vector<std::pair<std::string, std::string>> headers;  // in the order they came
    std::string body, expiration, userId;

    // The value of a header, "" when the message has none.
    std::string Header(const std::string& name) const;
};

struct AmqpLogin {
    std::string host, user, password;
    int port = 5672;
};

class AmqpClient {
public:
    explicit AmqpClient(const AmqpLogin& login);  // std::runtime_error when it cannot connect
    ~AmqpClient();
    AmqpClient(const AmqpClient&) = delete;
    AmqpClient& operator=(const AmqpClient&) = delete;

    // A new exclusive queue bound to the fan-out exchange "drelmo.fan" (declared
    // durable when missing), consumed from now on; returns its name.
    std::string ListenToFanOut();
    // A new exclusive queue under a server-made name, consumed from now on.
    std::string ReplyQueue();

    // Publishes to a queue through the default exchange. withUserId sets the user_id
    // property to this client's user, as an operator must for the guarded requests; an
    // expiration (milliseconds as text) lets the broker drop it once that has passed.
    void SendToQueue(const std::string& queue, const std::vector<std::pair<std::string, std::string>>& headers,
                     bool withUserId = true, const std::string& body = "", const std::string& expiration = "");

    // The next message of the consumed queues that match accepts (all when null);
    // others are dropped. Nothing within the limit: none.
    std::optional<AmqpMessage> Next(std::chrono::milliseconds limit,
                                    const std::function<bool(const AmqpMessage&)>& match = nullptr);

    // Consumes the queue as one more consumer, which takes one message at a time and
    // acknowledges none: the first it takes within the limit, none without. What it
    // holds goes back to the queue when this client closes.
    std::optional<AmqpMessage> TakeAndHold(const std::string& queue, std::chrono::milliseconds limit);

    // Declares a queue as other clients may have made it before the agent.
    void DeclareQueue(const std::string& queue, bool durable);
    // A durable quorum queue, as an operator may set the shop's queue up.
    void DeclareQuorumQueue(const std::string& queue);
    // Ready messages of a queue (declared passively); -1 when it does not exist.
    long ReadyMessages(const std::string& queue);
    // Consumers of a queue (declared passively); -1 when it does not exist.
    long Consumers(const std::string& queue);
    void DeleteQueue(const std::string& queue);

private:
    struct QueueCounts {
        long ready, consumers;
    };
    // The queue's counts as a passive declare gives them; none when it does not exist.
    std::optional<QueueCounts> LookUpQueue(const std::string& queue);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace test_support
