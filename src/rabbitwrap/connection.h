#pragma once
// One AMQP connection and its three threads. rabbitmq-c is not thread-safe, so after
// Open only the I/O thread touches the connection: every other request is a command
// that it runs between reads. The I/O thread also serves the heartbeats, and it hands
// connection events and deliveries to two callback threads, so that a delivery handler
// that waits for a connection never holds up the event that ends its wait.
#include <amqp.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "rabbitwrap/amqp_text.h"
#include "rabbitwrap/callback_thread.h"
#include "rabbitwrap/rabbitwrap.h"

namespace rabbitwrap {

struct ConnectionSettings {
    RabbitEventCallback connected = nullptr;
    RabbitEventCallback closed = nullptr;
    std::string user, password, host, virtualHost;
    int port = 5672;
    int channel = 1;
    int heartbeatSeconds = 30;
};

struct OutgoingMessage {
    std::string exchange, routingKey, body, expiration;
    Headers headers;
    RabbitSendResultCallback onResult = nullptr;
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    // Bounds: the socket's connect and the login, each broker round trip, the owner's
    // close, and the time between the connected event and the declare request.
    static constexpr std::chrono::seconds kConnectBound{10};
    static constexpr std::chrono::seconds kCallBound{10};
    static constexpr std::chrono::seconds kCloseBound{5};
    static constexpr std::chrono::seconds kDeclareBound{30};

    // Opens the socket, logs in and opens the channel, on the caller's thread. Null with
    // the reason in error when that fails.
    static std::shared_ptr<Connection> Open(const ConnectionSettings& settings, std::string& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Starts the I/O thread, which reports the connection as connected.
    void Start();

    void Declare(RabbitEventCallback declared, std::string queue);
    void Consume(RabbitMessageCallback onMessage, std::string queue);
    void Publish(OutgoingMessage message);
    void Ack(int token);
    // The consumer is cancelled for good; deliveries not yet handed over are dropped,
    // unacknowledged.
    void StopConsuming();
    bool Up() const { return up_.load(); }
    // See ReturnsOver of the bridge's interface.
    bool ReturnsOver() const { return up_.load() && returnsOver_.load(); }
    // The owner's close: no closed event, no callback of this connection starts any
    // more; the consumer is cancelled and the connection closed within kCloseBound.
    void Close();

private:
    using Command = std::function<void()>;

    Connection(amqp_connection_state_t state, const ConnectionSettings& settings);
    void Post(Command command);
    void Run();
    void RunCommands();
    bool ReadIncoming();
    bool ReadFrames();
    void HandleFrame(const amqp_frame_t& frame);
    void Deliver(amqp_envelope_t& envelope);
    bool Check();
    bool DeclareLookingFirst(const std::function<void(bool passive)>& declare);
    bool ReopenChannel();
    void Fail();
    void CloseGracefully();
    void PostEvent(RabbitEventCallback callback);

    amqp_connection_state_t state_;
    const ConnectionSettings settings_;
    const amqp_channel_t channel_;
    int wake_ = -1;  // eventfd: a command is waiting

    std::mutex commandsMutex_;
    std::deque<Command> commands_;
    bool closeRequested_ = false;  // under commandsMutex_

    std::atomic<bool> up_{false};
    std::atomic<bool> closedByOwner_{false};
    std::promise<void> ioDone_;
    std::shared_future<void> ioDoneFuture_;

    // I/O thread only.
    bool failed_ = false;
    bool declareRequested_ = false;
    std::string consumerTag_;
    bool consumingStopped_ = false;
    bool othersConsumed_ = true;  // the queue had another consumer when this one began
    std::unordered_map<int, uint64_t> unacknowledged_;  // token -> delivery tag
    std::atomic<RabbitMessageCallback> onMessage_{nullptr};
    std::atomic<bool> returnsOver_{false};

    CallbackThread events_;
    CallbackThread deliveries_;
};

}  // namespace rabbitwrap
