#include "fakes/central_service.h"

#include <httplib.h>

#include <stdexcept>
#include <strings.h>

namespace fakes {

Reply Reply::With(int status, std::string body) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

Reply Reply::Silence() {
    Reply reply;
    reply.silent = true;
    return reply;
}

Reply Reply::Trickle(std::string body, std::chrono::milliseconds pause) {
    Reply reply = Body(std::move(body));
    reply.trickle = pause;
    return reply;
}

Reply Reply::Drop() {
    Reply reply;
    reply.drop = true;
    return reply;
}

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return std::nullopt;
}

CentralService::CentralService() : CentralService(std::make_unique<httplib::Server>(), "http") {}

CentralService::CentralService(const TlsFiles& tls)
    : CentralService(std::make_unique<httplib::SSLServer>(tls.certificate.c_str(),
                                                          tls.privateKey.c_str()),
                     "https") {
    if (!server_->is_valid())
        throw std::runtime_error("the fake central service cannot use " + tls.certificate);
}

CentralService::CentralService(std::unique_ptr<httplib::Server> server, std::string scheme)
    : server_(std::move(server)), scheme_(std::move(scheme)) {
    // Keep idle connections short so that stopping never waits long for them.
    server_->set_keep_alive_timeout(1);
    // A reply goes out in several writes; without this a client that delays its
    // acknowledgements waits tens of milliseconds for each reply after the first few on
    // a kept-alive connection. The accepted sockets take it from the listening one.
    server_->set_tcp_nodelay(true);
    server_->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest request{req.path, {req.headers.begin(), req.headers.end()}, req.body, req.remote_port};
        std::function<void(const RecordedRequest&)> observer;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            observer = observer_;
        }
        if (observer) observer(request);
        const Reply reply = ReplyFor(request);
        if (reply.silent) {
            Hold(std::nullopt);
            res.status = 503;
            return;
        }
        if (reply.delay.count() > 0) Hold(reply.delay);
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        if (reply.drop) {
            // A provider that gives up before its first byte closes the connection.
            res.set_content_provider(16, "application/json",
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (reply.trickle.count() == 0) {
            res.set_content(reply.body, "application/json");
            return;
        }
        res.set_content_provider(reply.body.size(), "application/json",
                                 [this, reply](size_t offset, size_t, httplib::DataSink& sink) {
                                     return Hold(reply.trickle) && sink.write(reply.body.data() + offset, 1);
                                 });
    });
}

CentralService::~CentralService() { Stop(); }

void CentralService::Start(int port) {
    if (port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the fake central service cannot bind a port");
    } else {
        if (!server_->bind_to_port("127.0.0.1", port))
            throw std::runtime_error("the fake central service cannot bind port " +
                                     std::to_string(port));
        port_ = port;
    }
    listener_ = std::thread([this] {
        server_->listen_after_bind();
        listenerEnded_ = true;
    });
    // A stop before the server counts itself as running would be lost, and the
    // listener would then wait in accept for ever.
    while (!server_->is_running() && !listenerEnded_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CentralService::Stop() {
    if (!listener_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopping_signal_.notify_all();
    server_->stop();
    listener_.join();
}

std::string CentralService::BaseAddress() const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_);
}

void CentralService::SetReply(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

void CentralService::ClearReply(const std::string& path) {
    std::lock_guard lock(mutex_);
    replies_.erase(path);
}

std::vector<RecordedRequest> CentralService::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void CentralService::OnRequest(std::function<void(const RecordedRequest&)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

Reply CentralService::ReplyFor(const RecordedRequest& request) {
    std::optional<Reply> scripted;
    {
        std::lock_guard lock(mutex_);
        const auto found = replies_.find(request.path);
        if (found != replies_.end()) scripted = found->second;
    }
    const bool refused = scripted && scripted->status >= 400;
    const std::optional<std::string> answer =
        refused ? std::nullopt : state_.Answer(request.path, request.body);
    // A reply lost on the way back (silence, a dropped connection) or replaced by a test
    // still leaves what the service took in; only an error status refuses the request.
    if (scripted) return *scripted;
    return answer ? Reply::Body(*answer) : Reply::With(400, "{}");
}

bool CentralService::Hold(std::optional<std::chrono::milliseconds> wait) {
    std::unique_lock lock(mutex_);
    if (wait)
        stopping_signal_.wait_for(lock, *wait, [this] { return stopping_; });
    else
        stopping_signal_.wait(lock, [this] { return stopping_; });
    return !stopping_;
}

}  // namespace fakes
