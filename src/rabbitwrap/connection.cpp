/*
 * Wraps one rabbitmq-c connection and channel, with every library call made on the connection's
 * own detached I/O thread. Other threads queue commands through Post, which wakes that thread
 * through an eventfd. Run alternates between running the queued commands and reading frames until
 * a close request or a failure ends it. Callbacks go out on two CallbackThreads so a slow handler
 * never stalls the I/O thread: events_ carries the connected and closed notices and publish
 * results, and deliveries_ carries messages. Open must succeed and Start be called before any
 * command runs; Close asks Run to end and waits a bounded time for it.
 */
#include "rabbitwrap/connection.h"

#include <amqp_framing.h>
#include <amqp_tcp_socket.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace rabbitwrap {

namespace {

constexpr const char* kFanOutExchange = "drelmo.fan";
constexpr int kNotFound = 404;

// Delivery tokens of every connection this process made: a token is never used twice,
// so an acknowledgement that outlived its connection finds nothing on the next one.
std::atomic<int> lastToken{0};

// Wraps from INT32_MAX back to 1, never to 0 or below; compare_exchange_weak retries when another
// thread took a token in between or the exchange fails spuriously.
int NextToken() {
    for (;;) {
        int current = lastToken.load();
        const int next = current == INT32_MAX ? 1 : current + 1;
        if (lastToken.compare_exchange_weak(current, next)) return next;
    }
}

// For example, 2500 ms gives 2 s and 500000 µs.
timeval TimeVal(std::chrono::milliseconds span) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(span.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((span.count() % 1000) * 1000);
    return value;
}

// Frees a connection state that never reached an owner.
struct StateGuard {
    amqp_connection_state_t state;
    // Open clears state once a Connection owns it, so only its early returns free the state here.
    ~StateGuard() {
        if (state != nullptr) amqp_destroy_connection(state);
    }
};

}  // namespace

std::shared_ptr<Connection> Connection::Open(const ConnectionSettings& settings, std::string& error) {
    // Checked before anything is allocated; a channel above 65535 would not fit in amqp_channel_t.
    if (settings.port < 1 || settings.port > 65535) {
        error = "port " + std::to_string(settings.port) + " is not a TCP port";
        return nullptr;
    }
    if (settings.channel < 1 || settings.channel > 65535) {
        error = "channel " + std::to_string(settings.channel) + " is not an AMQP channel";
        return nullptr;
    }
    StateGuard guard{amqp_new_connection()};
    if (guard.state == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    amqp_socket_t* socket = amqp_tcp_socket_new(guard.state);
    if (socket == nullptr) {
        error = "no socket";
        return nullptr;
    }
    const timeval connectBound = TimeVal(kConnectBound);
    const timeval callBound = TimeVal(kCallBound);
    // The connect bound covers opening the socket and the login handshake; the call bound covers
    // each synchronous method after that.
    amqp_set_handshake_timeout(guard.state, &connectBound);
    amqp_set_rpc_timeout(guard.state, &callBound);
    const int opened = amqp_socket_open_noblock(socket, settings.host.c_str(), settings.port, &connectBound);
    if (opened != AMQP_STATUS_OK) {
        error = "cannot reach " + settings.host + ":" + std::to_string(settings.port) + ": " + amqp_error_string2(opened);
        return nullptr;
    }
    // A negative heartbeat is sent as 0.
    const amqp_rpc_reply_t login =
        amqp_login(guard.state, settings.virtualHost.c_str(), 0, 131072, std::max(0, settings.heartbeatSeconds),
                   AMQP_SASL_METHOD_PLAIN, settings.user.c_str(), settings.password.c_str());
    if (login.reply_type != AMQP_RESPONSE_NORMAL) {
        error = "login as " + settings.user + " failed: " + ReplyError(login);
        return nullptr;
    }
    const auto channel = static_cast<amqp_channel_t>(settings.channel);
    amqp_channel_open(guard.state, channel);
    // The broker's answer to the channel open is read from the RPC reply, not from
    // amqp_channel_open's return value.
    const amqp_rpc_reply_t opening = amqp_get_rpc_reply(guard.state);
    if (opening.reply_type != AMQP_RESPONSE_NORMAL) {
        error = "cannot open channel " + std::to_string(settings.channel) + ": " + ReplyError(opening);
        return nullptr;
    }
    // Non-blocking so that draining it in ReadIncoming cannot hang; each Post and Close adds to
    // its counter.
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        error = "no event descriptor";
        return nullptr;
    }
    // guard.state is cleared only once the Connection holds the state, and from then on its
    // destructor frees it.
    std::shared_ptr<Connection> connection(new Connection(guard.state, settings));
    guard.state = nullptr;
    connection->wake_ = wake;
    return connection;
}

Connection::Connection(amqp_connection_state_t state, const ConnectionSettings& settings)
    : state_(state),
      settings_(settings),
      channel_(static_cast<amqp_channel_t>(settings.channel)),
      ioDoneFuture_(ioDone_.get_future().share()) {}

Connection::~Connection() {
    if (state_ != nullptr) amqp_destroy_connection(state_);
    if (wake_ >= 0) ::close(wake_);
}

// The connected event is queued before the thread starts, so it comes before any closed event from
// Fail. The thread holds a shared_ptr, which keeps this object alive until Run returns.
void Connection::Start() {
    up_ = true;
    PostEvent(settings_.connected);
    std::thread([self = shared_from_this()] { self->Run(); }).detach();
}

void Connection::Post(Command command) {
    {
        const std::lock_guard<std::mutex> lock(commandsMutex_);
        // Once a close is requested, a new command is dropped, since Run may already have left its
        // loop.
        if (closeRequested_) return;
        commands_.push_back(std::move(command));
    }
    const std::uint64_t one = 1;
    // Adds 1 to the eventfd counter. A failed write is not acted on; poll still wakes within a
    // second.
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
}

void Connection::PostEvent(RabbitEventCallback callback) {
    if (callback != nullptr) events_.Post([callback] { callback(); });
}

void Connection::Declare(RabbitEventCallback declared, std::string queue) {
    Post([this, declared, queue = std::move(queue)] {
        // Any run Declare command ends Run's declare deadline, even one that then fails.
        declareRequested_ = true;
        // The exchange is declared first; && skips the queue when the exchange fails.
        const bool declaredAll =
            DeclareLookingFirst(
                [&](bool passive) {
                    amqp_exchange_declare(state_, channel_, amqp_cstring_bytes(kFanOutExchange),
                                          amqp_cstring_bytes("fanout"), passive, !passive, 0, 0, amqp_empty_table);
                }) &&
            DeclareLookingFirst(
                [&](bool passive) {
                    amqp_queue_declare(state_, channel_, Bytes(queue), passive, !passive, 0, 0, amqp_empty_table);
                });
        if (!declaredAll) return;
        // A prefetch count of 1 lets the broker hand this consumer at most one unacknowledged
        // message at a time.
        amqp_basic_qos(state_, channel_, 0, 1, 0);
        if (Check()) PostEvent(declared);
    });
}

void Connection::Consume(RabbitMessageCallback onMessage, std::string queue) {
    Post([this, onMessage, queue = std::move(queue)] {
        if (consumingStopped_) return;
        onMessage_ = onMessage;
        // Another consumer, also an ended one that the broker has not yet seen end, may
        // hand back what it holds later, behind other messages.
        const amqp_queue_declare_ok_t* looked =
            amqp_queue_declare(state_, channel_, Bytes(queue), 1, 0, 0, 0, amqp_empty_table);
        if (!Check()) return;
        // The passive declare only looks at the queue; its consumer count feeds Deliver's test for
        // handed-back messages.
        othersConsumed_ = looked->consumer_count != 0;
        const amqp_basic_consume_ok_t* ok =
            amqp_basic_consume(state_, channel_, Bytes(queue), amqp_empty_bytes, 0, 0, 0, amqp_empty_table);
        // The tag is kept for the cancel in StopConsuming and in CloseGracefully.
        if (Check() && ok != nullptr) consumerTag_ = Text(ok->consumer_tag);
    });
}

void Connection::Publish(OutgoingMessage message) {
    Post([this, message = std::move(message)] {
        // The table points into message.headers' strings, so both must live until
        // amqp_basic_publish returns.
        const HeaderTable headers(message.headers);
        amqp_basic_properties_t properties{};
        properties._flags = AMQP_BASIC_HEADERS_FLAG;
        properties.headers = headers.Table();
        if (!message.expiration.empty()) {
            properties._flags |= AMQP_BASIC_EXPIRATION_FLAG;
            properties.expiration = Bytes(message.expiration);
        }
        const int status = amqp_basic_publish(state_, channel_, Bytes(message.exchange), Bytes(message.routingKey),
                                              0, 0, &properties, Bytes(message.body));
        if (message.onResult != nullptr) {
            const bool sent = status == AMQP_STATUS_OK;
            // sent is true only when amqp_basic_publish returned OK; the result goes out on the
            // events thread with 0 as its second argument.
            events_.Post([onResult = message.onResult, sent] { onResult(sent, 0); });
        }
        if (status != AMQP_STATUS_OK) Fail();
    });
}

void Connection::Ack(int token) {
    Post([this, token] {
        const auto found = unacknowledged_.find(token);
        // Tokens map back to the broker's delivery tags, so a token that is unknown here, already
        // acknowledged or never issued, does nothing.
        if (found == unacknowledged_.end()) return;
        const int status = amqp_basic_ack(state_, channel_, found->second, 0);
        // The entry is removed even when the ack failed, because Fail then ends the connection
        // anyway.
        unacknowledged_.erase(found);
        if (status != AMQP_STATUS_OK) Fail();
    });
}

void Connection::StopConsuming() {
    // Stopping deliveries_ at once, before the command runs, drops messages already queued for the
    // handler and refuses later ones.
    deliveries_.Stop(std::chrono::milliseconds(0));
    Post([this] {
        consumingStopped_ = true;
        onMessage_ = nullptr;
        if (consumerTag_.empty()) return;
        amqp_basic_cancel(state_, channel_, Bytes(consumerTag_));
        consumerTag_.clear();
        Check();
    });
}

void Connection::Close() {
    closedByOwner_ = true;
    // events_ stops first, waiting up to kCloseBound for a running handler; closedByOwner_ keeps
    // Fail from posting a closed event for this close.
    events_.Stop(kCloseBound);
    deliveries_.Stop(std::chrono::milliseconds(0));
    {
        const std::lock_guard<std::mutex> lock(commandsMutex_);
        closeRequested_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
    // Waits on Run's end for at most kCloseBound; after that Close returns even if the I/O thread
    // is still going.
    ioDoneFuture_.wait_for(kCloseBound);
    up_ = false;
}

void Connection::Run() {
    const auto connectedAt = std::chrono::steady_clock::now();
    for (;;) {
        // The close request is read before the commands run: every command posted before
        // it (an acknowledgement that its request's end sent just before the program's
        // close) is then in the queue, and goes out before the connection closes.
        bool closeRequested;
        {
            const std::lock_guard<std::mutex> lock(commandsMutex_);
            closeRequested = closeRequested_;
        }
        RunCommands();
        // A failed connection gets no polite close; it is only destroyed below.
        if (closeRequested && !failed_) CloseGracefully();
        if (closeRequested || failed_) break;
        // A connection that has run no Declare command within kDeclareBound of connecting is
        // failed.
        if (!declareRequested_ && std::chrono::steady_clock::now() - connectedAt > kDeclareBound) {
            Fail();
            break;
        }
        if (!ReadIncoming()) break;
    }
    up_ = false;
    // The state is freed on the I/O thread and set to null so the destructor does not free it
    // again.
    amqp_destroy_connection(state_);
    state_ = nullptr;
    // Finish still runs what is already queued, such as a closed event from Fail, and then ends
    // both threads.
    events_.Finish();
    deliveries_.Finish();
    // Completes the shared future that Close waits on.
    ioDone_.set_value();
}

void Connection::RunCommands() {
    std::deque<Command> commands;
    {
        const std::lock_guard<std::mutex> lock(commandsMutex_);
        // The whole batch is taken under the lock and run without it, so Post never waits on a
        // slow command.
        commands.swap(commands_);
    }
    for (Command& command : commands) {
        // After a failure, the rest of the batch is dropped.
        if (failed_) return;
        command();
    }
}

bool Connection::ReadIncoming() {
    // poll sees only the socket, so frames and bytes the library already holds must be handled
    // first.
    if (!amqp_frames_enqueued(state_) && !amqp_data_in_buffer(state_)) {
        // Awake at least every second (a quarter of the heartbeat when shorter) so that
        // rabbitmq-c sends our heartbeats and notices the broker's missing ones.
        const int heartbeat = settings_.heartbeatSeconds;
        // A 2 s heartbeat gives min(1000, 500) = 500 ms; a 10 s one gives 1000 ms; a heartbeat of
        // 0 also gives 1000 ms.
        const int pause = heartbeat > 0 ? std::min(1000, heartbeat * 250) : 1000;
        pollfd waits[2] = {{amqp_get_sockfd(state_), POLLIN, 0}, {wake_, POLLIN, 0}};
        const int ready = ::poll(waits, 2, pause);
        if (waits[1].revents != 0) {
            std::uint64_t count = 0;
            // One read resets the eventfd counter to zero, so many Posts are cleared at once.
            [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
        }
        // On a poll timeout, ready is 0 and ReadFrames still runs, waiting 1 ms in
        // amqp_consume_message.
        if (ready > 0 && waits[0].revents == 0) return true;  // only a command is waiting
    }
    return ReadFrames();
}

bool Connection::ReadFrames() {
    const timeval brief = TimeVal(std::chrono::milliseconds(1));
    do {
        amqp_maybe_release_buffers(state_);
        amqp_envelope_t envelope;
        // The 1 ms bound keeps commands from waiting on the socket; a timeout only means no
        // complete message has arrived.
        const amqp_rpc_reply_t reply = amqp_consume_message(state_, &envelope, &brief, 0);
        if (reply.reply_type == AMQP_RESPONSE_NORMAL) {
            Deliver(envelope);
            amqp_destroy_envelope(&envelope);
        } else if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION &&
                   reply.library_error == AMQP_STATUS_TIMEOUT) {
            return true;
        } else if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION &&
                   reply.library_error == AMQP_STATUS_UNEXPECTED_STATE) {
            amqp_frame_t frame;
            const int status = amqp_simple_wait_frame_noblock(state_, &frame, &brief);
            if (status == AMQP_STATUS_OK) {
                HandleFrame(frame);
            } else if (status != AMQP_STATUS_TIMEOUT) {
                Fail();
            }
        } else {
            Fail();
        }
    } while (!failed_ && (amqp_frames_enqueued(state_) || amqp_data_in_buffer(state_)));
    return !failed_;
}

// A closing broker gets its close-ok; either way this connection is over.
void Connection::HandleFrame(const amqp_frame_t& frame) {
    if (frame.frame_type != AMQP_FRAME_METHOD) return;
    switch (frame.payload.method.id) {
    case AMQP_CONNECTION_CLOSE_METHOD: {
        amqp_connection_close_ok_t ok{};
        amqp_send_method(state_, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
        Fail();
        break;
    }
    case AMQP_CHANNEL_CLOSE_METHOD: {
        amqp_channel_close_ok_t ok{};
        // The close-ok goes back on the channel the close came on.
        amqp_send_method(state_, frame.channel, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok);
        Fail();
        break;
    }
    case AMQP_BASIC_CANCEL_METHOD:  // the queue went away
        Fail();
        break;
    default:
        break;  // nothing else is expected on this channel
    }
}

void Connection::Deliver(amqp_envelope_t& envelope) {
    const RabbitMessageCallback onMessage = onMessage_.load();
    const int token = NextToken();
    // Each delivery gets a fresh token and is recorded, even when no handler takes it.
    unacknowledged_[token] = envelope.delivery_tag;
    const amqp_basic_properties_t& properties = envelope.message.properties;
    Headers headers;
    if (properties._flags & AMQP_BASIC_HEADERS_FLAG) headers = ReadHeaders(properties.headers);
    std::string userId = (properties._flags & AMQP_BASIC_USER_ID_FLAG) ? Text(properties.user_id) : "";
    std::string body = Text(envelope.message.body);
    const bool redelivered = envelope.redelivered != 0;
    // What is handed back comes first: a delivery that is not, and that no raised
    // priority put ahead of it, shows that nothing is left to hand back.
    const bool raisedPriority = (properties._flags & AMQP_BASIC_PRIORITY_FLAG) != 0 && properties.priority > 0;
    // A first delivery that is not redelivered, has no priority above 0 and arrived with no other
    // consumer present sets returnsOver_; once othersConsumed_ is set, this line never sets it.
    if (!redelivered && !raisedPriority && !othersConsumed_) returnsOver_ = true;
    if (onMessage == nullptr) return;
    deliveries_.Post([onMessage, token, headers = std::move(headers), userId = std::move(userId),
                      body = std::move(body), redelivered]() mutable {
        // names and values point into the lambda's own strings, which is why it is mutable, and
        // each list ends with a null pointer.
        std::vector<char*> names, values;
        for (auto& [name, value] : headers) {
            names.push_back(name.data());
            values.push_back(value.data());
        }
        names.push_back(nullptr);
        values.push_back(nullptr);
        RabbitDelivery delivery{body.c_str(), body.size(), userId.c_str(), redelivered};
        // delivery lives on this stack frame, so the address passed as intptr_t is valid only
        // during the call.
        onMessage(names.data(), values.data(), reinterpret_cast<intptr_t>(&delivery), token);
    });
}

bool Connection::Check() {
    // Reads the reply to the last synchronous call; any reply other than a normal one fails the
    // whole connection.
    if (amqp_get_rpc_reply(state_).reply_type == AMQP_RESPONSE_NORMAL) return true;
    Fail();
    return false;
}

// A passive declare accepts what exists whatever its settings; only a missing one is
// created, durable. The broker answers "not found" by closing the channel.
bool Connection::DeclareLookingFirst(const std::function<void(bool passive)>& declare) {
    declare(true);
    const amqp_rpc_reply_t looked = amqp_get_rpc_reply(state_);
    if (looked.reply_type == AMQP_RESPONSE_NORMAL) return true;
    if (!ChannelClosedWith(looked, kNotFound)) {
        Fail();
        return false;
    }
    // The broker closed the channel on "not found", so it needs a close-ok and a fresh open before
    // the declare that creates.
    if (!ReopenChannel()) return false;
    declare(false);
    return Check();
}

bool Connection::ReopenChannel() {
    amqp_channel_close_ok_t ok{};
    if (amqp_send_method(state_, channel_, AMQP_CHANNEL_CLOSE_OK_METHOD, &ok) != AMQP_STATUS_OK) {
        Fail();
        return false;
    }
    amqp_channel_open(state_, channel_);
    return Check();
}

void Connection::Fail() {
    // Only the first failure stops deliveries and posts the closed event.
    if (failed_) return;
    failed_ = true;
    up_ = false;
    deliveries_.Stop(std::chrono::milliseconds(0));
    // A close the owner asked for sends no closed event.
    if (!closedByOwner_) PostEvent(settings_.closed);
}

void Connection::CloseGracefully() {
    const timeval bound = TimeVal(std::chrono::seconds(2));
    // A 2 s call bound keeps a broker that does not answer from holding up the close for long.
    amqp_set_rpc_timeout(state_, &bound);
    if (!consumerTag_.empty()) amqp_basic_cancel(state_, channel_, Bytes(consumerTag_));
    // The replies are not read; Run destroys the state right after this.
    amqp_channel_close(state_, channel_, AMQP_REPLY_SUCCESS);
    amqp_connection_close(state_, AMQP_REPLY_SUCCESS);
}

}  // namespace rabbitwrap
