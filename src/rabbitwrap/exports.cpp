// The bridge's C interface: each call works on the current connection, which Connect
// replaces and Disconnect closes. Nothing is thrown across the interface.
#include <memory>
#include <mutex>
#include <string>

#include "rabbitwrap/connection.h"
#include "rabbitwrap/rabbitwrap.h"

namespace {

using rabbitwrap::Connection;

// Never destroyed: the threads of a connection may still run while the process ends.
struct Bridge {
    // The mutex guards only reading and swapping current; Close and every other call on a
    // connection run outside it, so a slow close never blocks the other interface calls.
    std::mutex mutex;
    std::shared_ptr<Connection> current;
};

// The function-local static is initialised once, thread-safely, on the first call from any thread.
Bridge& TheBridge() {
    static Bridge* bridge = new Bridge;
    return *bridge;
}

// A copy of the pointer taken under the lock keeps the connection alive for the whole call, even
// when Connect or Disconnect swaps it out meanwhile.
std::shared_ptr<Connection> Current() {
    Bridge& bridge = TheBridge();
    const std::lock_guard<std::mutex> lock(bridge.mutex);
    return bridge.current;
}

// Installs next and returns the one it displaced; Replace(nullptr) takes a connection out and
// clears the slot in one step, so only one caller ever gets a given connection to close.
std::shared_ptr<Connection> Replace(std::shared_ptr<Connection> next) {
    Bridge& bridge = TheBridge();
    const std::lock_guard<std::mutex> lock(bridge.mutex);
    bridge.current.swap(next);
    return next;
}

// A null text becomes an empty string, so a null user or host reaches the settings as "".
std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Pairs entries up to the first null name; a null value becomes "". Example: names {"a","b",null},
// values {"1",null} gives ("a","1"),("b",""). A null names or values array gives no headers.
rabbitwrap::Headers Pairs(char** names, char** values) {
    rabbitwrap::Headers headers;
    for (int i = 0; names != nullptr && values != nullptr && names[i] != nullptr; ++i)
        headers.emplace_back(names[i], Text(values[i]));
    return headers;
}

// Runs a call on the current connection; -1 when there is none or the call failed.
template <typename Call>
int OnCurrent(Call call) noexcept {
    // Any exception from Current or from the call becomes -1, as the function is noexcept and its
    // callers are C code.
    try {
        const std::shared_ptr<Connection> connection = Current();
        if (connection == nullptr) return -1;
        // 0 only means the call returned without throwing.
        call(*connection);
        return 0;
    } catch (...) {
        return -1;
    }
}

// Asks the current connection; false when there is none or the question failed.
template <typename Question>
bool AskCurrent(Question question) noexcept {
    try {
        const std::shared_ptr<Connection> connection = Current();
        return connection != nullptr && question(*connection);
    } catch (...) {
        return false;
    }
}

// Thread-local, so the pointer Connect returns stays valid until the same thread's next Connect,
// and concurrent Connects on other threads never overwrite it.
thread_local std::string connectError;

}  // namespace

extern "C" {

const char* Connect(RabbitEventCallback connected, RabbitEventCallback closed, const char* user,
                    const char* password, const char* host, int port, int channel, const char* virtualHost,
                    int heartbeatSeconds) {
    try {
        // The previous connection is taken out before it is closed, so calls made meanwhile find
        // no connection instead of one that is closing.
        if (const std::shared_ptr<Connection> previous = Replace(nullptr)) previous->Close();
        rabbitwrap::ConnectionSettings settings;
        settings.connected = connected;
        settings.closed = closed;
        settings.user = Text(user);
        settings.password = Text(password);
        settings.host = Text(host);
        // A null or empty virtual host becomes "/".
        settings.virtualHost = virtualHost != nullptr && *virtualHost != '\0' ? virtualHost : "/";
        settings.port = port;
        settings.channel = channel;
        settings.heartbeatSeconds = heartbeatSeconds;
        // Cleared first because Open writes its reason here on failure.
        connectError.clear();
        std::shared_ptr<Connection> connection = Connection::Open(settings, connectError);
        if (connection == nullptr) return connectError.c_str();
        // Made current before Start, so a connected callback that calls back into the interface
        // already finds this connection.
        Replace(connection);
        connection->Start();
        return nullptr;
    } catch (const std::exception& error) {
        connectError = error.what();
    } catch (...) {
        connectError = "connection failed";
    }
    // Reached only after an exception, with its text, or a generic reason, in connectError.
    return connectError.c_str();
}

// The tax number and kind parameters are unnamed because they are not used.
int DeclareRcvExchange(RabbitEventCallback declared, const char*, const char* queue, const char*) {
    return OnCurrent([&](Connection& connection) { connection.Declare(declared, Text(queue)); });
}

int ReadMessageMQ(RabbitMessageCallback onMessage, const char* queue) {
    return OnCurrent([&](Connection& connection) { connection.Consume(onMessage, Text(queue)); });
}

int SendMessageMQ(const char* target, const char* body, char** names, char** values,
                  RabbitSendResultCallback onResult, bool fanout, const char* expiration) {
    return OnCurrent([&](Connection& connection) {
        rabbitwrap::OutgoingMessage message;
        // With fanout the target is the exchange and the routing key stays empty; otherwise the
        // exchange is the default "" and the target is the routing key. Example: target "q1",
        // fanout false gives exchange "", routing key "q1".
        message.exchange = fanout ? Text(target) : std::string();
        message.routingKey = fanout ? std::string() : Text(target);
        message.body = Text(body);
        message.expiration = Text(expiration);
        message.headers = Pairs(names, values);
        message.onResult = onResult;
        connection.Publish(std::move(message));
    });
}

int StopConsuming(void) {
    return OnCurrent([](Connection& connection) { connection.StopConsuming(); });
}

int AckMessageMQ(int token) {
    return OnCurrent([&](Connection& connection) { connection.Ack(token); });
}

// False also when there is no current connection.
bool GetSocketStatus(void) {
    return AskCurrent([](const Connection& connection) { return connection.Up(); });
}

bool ReturnsOver(void) {
    return AskCurrent([](const Connection& connection) { return connection.ReturnsOver(); });
}

int Disconnect(void) {
    try {
        // With no current connection there is nothing to close and the call still returns 0.
        if (const std::shared_ptr<Connection> connection = Replace(nullptr)) connection->Close();
        return 0;
    } catch (...) {
        return -1;
    }
}

}  // extern "C"
