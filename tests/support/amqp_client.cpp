/*
 * A synchronous AMQP client for tests, built on rabbitmq-c, that keeps all broker state in a
 * private State holding one connection. The constructor connects, logs in and opens two channels:
 * channel 1 for consuming and publishing, and channel 2 for declares, deletes and passive
 * look-ups. Every later call needs both channels open. ListenToFanOut, ReplyQueue and TakeAndHold
 * start consumers on channel 1, and Next then reads deliveries from all of them in arrival order.
 * Each RPC is followed at once by Check, which reads the connection's last reply and throws
 * std::runtime_error when it is not normal.
 */
#include "support/amqp_client.h"

#include <amqp.h>
#include <amqp_framing.h>
#include <amqp_tcp_socket.h>

#include <stdexcept>

#include "rabbitwrap/amqp_text.h"

namespace test_support {

namespace {

using rabbitwrap::Bytes;
using rabbitwrap::Text;

constexpr amqp_channel_t kChannel = 1;
// Queue look-ups that may fail (and so close their channel) use a channel of their own,
// so that the consumers of the first one live on.
constexpr amqp_channel_t kLookUpChannel = 2;

}  // namespace

// The scan goes in arrival order, so with a repeated header the first value wins; a missing header
// and an empty value both give "".
std::string AmqpMessage::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (key == name) return value;
    return "";
}

struct AmqpClient::State {
    // Made together with State, so the constructor can create its socket on it straight away.
    amqp_connection_state_t connection = amqp_new_connection();
    std::string user;

    // Closes with a success code before freeing the connection; the close result is not checked,
    // so destruction does not throw.
    ~State() {
        amqp_connection_close(connection, AMQP_REPLY_SUCCESS);
        amqp_destroy_connection(connection);
    }

    // Must come right after the RPC it checks, because amqp_get_rpc_reply reports only the
    // connection's most recent reply.
    void Check(const std::string& what) {
        const amqp_rpc_reply_t reply = amqp_get_rpc_reply(connection);
        if (reply.reply_type != AMQP_RESPONSE_NORMAL)
            throw std::runtime_error("AMQP " + what + " failed (reply type " + std::to_string(reply.reply_type) + ")");
    }

    std::string Consume(const std::string& queue) {
        // An empty consumer tag lets the server pick one; no_ack is 1, so the broker counts each
        // delivery as acknowledged and Next never acks.
        amqp_basic_consume(connection, kChannel, Bytes(queue), amqp_empty_bytes, 0, 1, 0, amqp_empty_table);
        Check("consume");
        return queue;
    }

    std::string ExclusiveQueue() {
        const amqp_queue_declare_ok_t* ok =
            amqp_queue_declare(connection, kChannel, amqp_empty_bytes, 0, 0, 1, 1, amqp_empty_table);
        Check("queue declare");
        // Text copies the server-made name into a std::string for the caller.
        return Text(ok->queue);
    }
};

AmqpClient::AmqpClient(const AmqpLogin& login) : state_(std::make_unique<State>()) {
    state_->user = login.user;
    // A null socket is mapped to AMQP_STATUS_NO_MEMORY, so it takes the same error path as a
    // failed open.
    amqp_socket_t* socket = amqp_tcp_socket_new(state_->connection);
    // The TCP open gives up after 10 seconds.
    const timeval limit{10, 0};
    const int opened = socket == nullptr ? AMQP_STATUS_NO_MEMORY
                                         : amqp_socket_open_noblock(socket, login.host.c_str(), login.port, &limit);
    if (opened != AMQP_STATUS_OK)
        throw std::runtime_error("cannot reach the broker at " + login.host + ":" + std::to_string(login.port) + ": " +
                                 amqp_error_string2(opened));
    // Virtual host "/", no channel limit, frames of up to 131072 bytes and no heartbeats, with
    // PLAIN authentication.
    const amqp_rpc_reply_t reply = amqp_login(state_->connection, "/", 0, 131072, 0, AMQP_SASL_METHOD_PLAIN,
                                              login.user.c_str(), login.password.c_str());
    if (reply.reply_type != AMQP_RESPONSE_NORMAL) throw std::runtime_error("broker login as " + login.user + " failed");
    // Channel 1 is opened first, then channel 2; a failure on either throws from the constructor,
    // and since state_ already owns State, its destructor still closes the connection.
    for (const amqp_channel_t channel : {kChannel, kLookUpChannel}) {
        amqp_channel_open(state_->connection, channel);
        state_->Check("channel open");
    }
}

AmqpClient::~AmqpClient() = default;

std::string AmqpClient::ListenToFanOut() {
    // Durable and not passive, so an existing fanout exchange of that name is reused and a missing
    // one is made.
    amqp_exchange_declare(state_->connection, kChannel, amqp_cstring_bytes("drelmo.fan"), amqp_cstring_bytes("fanout"),
                          0, 1, 0, 0, amqp_empty_table);
    state_->Check("exchange declare");
    const std::string queue = state_->ExclusiveQueue();
    // An empty binding key, which a fanout exchange ignores.
    amqp_queue_bind(state_->connection, kChannel, Bytes(queue), amqp_cstring_bytes("drelmo.fan"), amqp_empty_bytes,
                    amqp_empty_table);
    state_->Check("queue bind");
    return state_->Consume(queue);
}

std::string AmqpClient::ReplyQueue() { return state_->Consume(state_->ExclusiveQueue()); }

void AmqpClient::SendToQueue(const std::string& queue, const std::vector<std::pair<std::string, std::string>>& headers,
                             bool withUserId, const std::string& body, const std::string& expiration) {
    // table must stay alive until the publish below, since properties.headers is taken from it.
    const rabbitwrap::HeaderTable table(headers);
    amqp_basic_properties_t properties{};
    // Only the fields whose flags are set here are sent; the rest of the zeroed properties are
    // ignored.
    properties._flags = AMQP_BASIC_HEADERS_FLAG;
    properties.headers = table.Table();
    if (withUserId) {
        properties._flags |= AMQP_BASIC_USER_ID_FLAG;
        properties.user_id = Bytes(state_->user);
    }
    if (!expiration.empty()) {
        properties._flags |= AMQP_BASIC_EXPIRATION_FLAG;
        properties.expiration = Bytes(expiration);
    }
    // The empty exchange is the default one, which routes by queue name; with mandatory and
    // immediate at 0, a message to a queue that does not exist is dropped rather than returned.
    if (amqp_basic_publish(state_->connection, kChannel, amqp_empty_bytes, Bytes(queue), 0, 0, &properties,
                           Bytes(body)) != AMQP_STATUS_OK)
        throw std::runtime_error("publish to " + queue + " failed");
}

std::optional<AmqpMessage> AmqpClient::Next(std::chrono::milliseconds limit,
                                            const std::function<bool(const AmqpMessage&)>& match) {
    // A fixed deadline, so messages that match rejects do not stretch the total wait.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        // Example: 1,500,000 microseconds left gives a wait of 1 s and 500000 µs.
        timeval wait{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
        // Lets the connection free memory from earlier reads once nothing uses it, so a long loop
        // of reads does not keep growing it.
        amqp_maybe_release_buffers(state_->connection);
        amqp_envelope_t envelope;
        const amqp_rpc_reply_t reply = amqp_consume_message(state_->connection, &envelope, &wait, 0);
        if (reply.reply_type != AMQP_RESPONSE_NORMAL) {
            // A library timeout means nothing arrived before the deadline; any other abnormal
            // reply throws.
            if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION && reply.library_error == AMQP_STATUS_TIMEOUT)
                return std::nullopt;
            throw std::runtime_error("AMQP read failed");
        }
        // Every field is copied into a std::string before the envelope is destroyed below, which
        // frees the memory its bytes point at.
        AmqpMessage message;
        message.exchange = Text(envelope.exchange);
        message.routingKey = Text(envelope.routing_key);
        const amqp_basic_properties_t& properties = envelope.message.properties;
        // Properties missing from the flags leave their fields empty.
        if (properties._flags & AMQP_BASIC_HEADERS_FLAG) message.headers = rabbitwrap::ReadHeaders(properties.headers);
        if (properties._flags & AMQP_BASIC_EXPIRATION_FLAG) message.expiration = Text(properties.expiration);
        if (properties._flags & AMQP_BASIC_USER_ID_FLAG) message.userId = Text(properties.user_id);
        message.body = Text(envelope.message.body);
        amqp_destroy_envelope(&envelope);
        // A rejected message is not returned; the loop reads the next one with the time that is
        // left.
        if (!match || match(message)) return message;
    }
}

std::optional<AmqpMessage> AmqpClient::TakeAndHold(const std::string& queue, std::chrono::milliseconds limit) {
    // Prefetch count 1 with global 0: a consumer started on channel 1 after this gets at most one
    // unacknowledged message at a time.
    amqp_basic_qos(state_->connection, kChannel, 0, 1, 0);
    state_->Check("qos");
    // no_ack is 0 here, so the message taken stays unacknowledged, and the broker requeues it when
    // the connection closes.
    amqp_basic_consume(state_->connection, kChannel, Bytes(queue), amqp_empty_bytes, 0, 0, 0, amqp_empty_table);
    state_->Check("consume");
    return Next(limit);
}

void AmqpClient::DeclareQueue(const std::string& queue, bool durable) {
    // On channel 2, so a declare the broker refuses closes only that channel and leaves channel
    // 1's consumers alone.
    amqp_queue_declare(state_->connection, kLookUpChannel, Bytes(queue), 0, durable, 0, 0, amqp_empty_table);
    state_->Check("queue declare");
}

void AmqpClient::DeclareQuorumQueue(const std::string& queue) {
    amqp_table_entry_t type{};
    type.key = amqp_cstring_bytes("x-queue-type");
    type.value.kind = AMQP_FIELD_KIND_UTF8;
    type.value.value.bytes = amqp_cstring_bytes("quorum");
    // One table entry, x-queue-type set to the text quorum; the entry lives on the stack until the
    // declare returns.
    const amqp_table_t arguments{1, &type};
    amqp_queue_declare(state_->connection, kLookUpChannel, Bytes(queue), 0, 1, 0, 0, arguments);
    state_->Check("quorum queue declare");
}

long AmqpClient::ReadyMessages(const std::string& queue) {
    const auto counts = LookUpQueue(queue);
    // -1 stands for a queue that does not exist.
    return counts ? counts->ready : -1;
}

long AmqpClient::Consumers(const std::string& queue) {
    const auto counts = LookUpQueue(queue);
    return counts ? counts->consumers : -1;
}

std::optional<AmqpClient::QueueCounts> AmqpClient::LookUpQueue(const std::string& queue) {
    const amqp_queue_declare_ok_t* ok =
        amqp_queue_declare(state_->connection, kLookUpChannel, Bytes(queue), 1, 0, 0, 0, amqp_empty_table);
    const amqp_rpc_reply_t reply = amqp_get_rpc_reply(state_->connection);
    if (reply.reply_type == AMQP_RESPONSE_NORMAL)
        return QueueCounts{static_cast<long>(ok->message_count), static_cast<long>(ok->consumer_count)};
    // A missing queue closes the channel; open it again for the next call.
    amqp_channel_close_ok_t closeOk{};
    // The broker's close has to be answered before the channel number can be opened again.
    amqp_send_method(state_->connection, kLookUpChannel, AMQP_CHANNEL_CLOSE_OK_METHOD, &closeOk);
    amqp_channel_open(state_->connection, kLookUpChannel);
    state_->Check("channel reopen");
    return std::nullopt;
}

void AmqpClient::DeleteQueue(const std::string& queue) {
    // if_unused and if_empty are 0, so the queue is deleted even when it has consumers or
    // messages.
    amqp_queue_delete(state_->connection, kLookUpChannel, Bytes(queue), 0, 0);
    state_->Check("queue delete");
}

}  // namespace test_support
