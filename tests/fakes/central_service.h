#pragma once
// A stand-in for the central synchronisation service on loopback: it records every
// POST it receives (path, headers, raw body bytes) and answers from its state tables
// (CentralState), unless a raw reply is scripted for the path: any status and body
// (empty, not JSON, with a byte order mark), a delay, silence or a dropped connection.
// A scripted reply without an error status still lets the state take the request in
// (an insert whose reply is lost leaves its batch held).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/central_state.h"
#include "fakes/json_tree.h"

namespace httplib {
class Server;
}

namespace fakes {

struct Reply {
    int status = 200;
    std::string body;  // sent as given: may be empty or not JSON at all
    std::vector<std::pair<std::string, std::string>> headers;  // e.g. a Location
    std::chrono::milliseconds delay{0};
    // Accept the request and never answer it until the service stops.
    bool silent = false;
    // When set, the body goes out one byte at a time, each after this pause.
    std::chrono::milliseconds trickle{0};
    // Send the status line and headers announcing the body, then close the connection.
    bool drop = false;

    static Reply With(int status, std::string body);
    static Reply Body(std::string body) { return With(200, std::move(body)); }
    static Reply Silence();
    static Reply Trickle(std::string body, std::chrono::milliseconds pause);
    static Reply Drop();
};

struct RecordedRequest {
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // the bytes as received
    int remotePort = 0;  // of the client's end of the connection it came over

    // The first value of the header (name compared ignoring case); nullopt when absent.
    std::optional<std::string> Header(std::string_view name) const;
    std::optional<JsonValue> Json() const { return ParseJson(body); }
};

// A certificate and its private key (PEM files) for a service reached over https.
struct TlsFiles {
    std::string certificate;
    std::string privateKey;
};

class CentralService {
public:
    CentralService();
    // Speaks https with that certificate; throws std::runtime_error when it is unusable.
    explicit CentralService(const TlsFiles& tls);
    ~CentralService();
    CentralService(const CentralService&) = delete;
    CentralService& operator=(const CentralService&) = delete;

    // Listens on 127.0.0.1; port 0 takes a free one. Throws std::runtime_error when
    // the port cannot be bound.
    void Start(int port = 0);
    // Wakes every silent or delayed reply and waits for the server's threads.
    void Stop();

    int Port() const { return port_; }
    std::string BaseAddress() const;  // "http://127.0.0.1:<port>" (https with TlsFiles)

    // A scripted reply takes the place of the state's answer for the path until cleared.
    void SetReply(const std::string& path, Reply reply);
    void ClearReply(const std::string& path);
    CentralState& State() { return state_; }
    std::vector<RecordedRequest> Requests() const;
    // Called on the server's thread for each request, after it is recorded.
    void OnRequest(std::function<void(const RecordedRequest&)> observer);

private:
    explicit CentralService(std::unique_ptr<httplib::Server> server, std::string scheme);
    Reply ReplyFor(const RecordedRequest& request);
    // Waits for the delay, or for ever when wait is nullopt, unless the service stops;
    // false once it stops.
    bool Hold(std::optional<std::chrono::milliseconds> wait);

    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    std::thread listener_;
    std::atomic<bool> listenerEnded_{false};
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopping_signal_;
    bool stopping_ = false;
    std::map<std::string, Reply> replies_;
    CentralState state_;
    std::vector<RecordedRequest> requests_;
    std::function<void(const RecordedRequest&)> observer_;
};

}  // namespace fakes
