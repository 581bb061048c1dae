// The POST to the central service, against the fake service on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "fakes/central_service.h"
#include "json/value.h"
#include "json/writer.h"
#include "services/helper.h"
#include "services/http_timeouts.h"
#include "support/closed_port.h"

namespace {

using Reply = std::unique_ptr<json::Object>;

// Each test gets a freshly started fake service. TearDown restores the default time-outs so that a
// test shortening them does not slow or break the tests after it.
class HttpPostTest : public testing::Test {
protected:
    void SetUp() override { service.Start(); }
    void TearDown() override { SetHttpTimeouts(HttpTimeouts{}); }

    // Posts the request as JSON to address + path through a new THelper; the default body holds a
    // single pib field. The caller takes the object DajVrednost gives and must free it, here
    // through Reply.
    TRezultat<json::Object*> Post(const std::string& address, const std::string& path,
                                  const json::Object& request = PibRequest(),
                                  std::map<std::string, std::string> headers = {}) {
        return THelper().PosaljiZahtev(address, path, &request, std::move(headers));
    }

    static json::Object PibRequest() {
        json::Object request;
        request.Add("pib", "100200300");
        return request;
    }

    // Requests() lists what the fake has received, so tests can check what went over the wire.
    fakes::CentralService service;
};

TEST_F(HttpPostTest, SendsTheAnsiBodyUnderTheUtf8HeaderAndReturnsTheReplyObject) {
    json::Object request;
    // The same name is added twice on purpose: the writer keeps both entries in order, and the
    // body check expects both.
    request.Add("pib", "100200300")
        .Add("datum", "12/31/2024")
        .Add("ime", "\xE8" "a\"j")  // c with caron in windows-1250, then a quotation mark
        .Add("red", 1)
        .Add("red", 2)
        .Add("kontrola", "a\x01" "b");
    // The headers arrive as a map, so their order here does not matter. The one with an empty
    // value is expected not to be sent at all.
    auto result = Post(service.BaseAddress(), "/sinhro/pib", request,
                       {{"X-Zadnji", "2"}, {"X-Prvi", "1"}, {"X-Prazan", ""}});

    ASSERT_TRUE(result->DajUspeh()) << result->DajPoruku();
    EXPECT_EQ(result->DajPoruku(), "");
    Reply reply(result->DajVrednost());
    // With no reply set for this path, the fake answers with the request's pib under result.
    EXPECT_EQ(json::Write(*reply), R"({"result":"100200300"})");

    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& received = requests[0];
    EXPECT_EQ(received.path, "/sinhro/pib");
    EXPECT_EQ(received.body,
              "{\"pib\":\"100200300\",\"datum\":\"12\\/31\\/2024\",\"ime\":\"\xE8" "a\\\"j\","
              "\"red\":1,\"red\":2,\"kontrola\":\"a\\u0001b\"}");
    EXPECT_EQ(received.Header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(received.Header("X-Prvi"), "1");
    EXPECT_EQ(received.Header("X-Zadnji"), "2");
    EXPECT_EQ(received.Header("X-Prazan"), std::nullopt);
    // No Expect header is sent, so the fake never has to answer an interim 100 Continue.
    EXPECT_EQ(received.Header("Expect"), std::nullopt);
}

TEST_F(HttpPostTest, ReplyObjectKeepsOrderAndRepeatedNames) {
    service.SetReply("/sinhro/provera", fakes::Reply::Body(R"({"b":"RED","a":"","b":7})"));
    auto result = Post(service.BaseAddress(), "/sinhro/provera");
    ASSERT_TRUE(result->DajUspeh()) << result->DajPoruku();
    Reply reply(result->DajVrednost());
    EXPECT_EQ(json::Write(*reply), R"({"b":"RED","a":"","b":7})");
}

TEST_F(HttpPostTest, ReplyThatIsNotAnObjectCountsAsAnEmptyObject) {
    // Covers empty and non-object JSON, a cut-off object and two objects in a row. None of them
    // fails the call; each yields a non-null, empty object.
    const char* bodies[] = {"", "[]", "null", "plain text", "\"DA\"", "42", "true",
                            "{\"result\":", "{} {}"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        service.SetReply("/sinhro/pib", fakes::Reply::Body(body));
        auto result = Post(service.BaseAddress(), "/sinhro/pib");
        ASSERT_TRUE(result->DajUspeh()) << result->DajPoruku();
        EXPECT_EQ(result->DajPoruku(), "");
        Reply reply(result->DajVrednost());
        ASSERT_NE(reply, nullptr);
        EXPECT_TRUE(reply->Empty());
    }
}

TEST_F(HttpPostTest, ReplyBeginningWithAByteOrderMarkIsReadWithoutIt) {
    // The three-byte UTF-8 byte order mark is skipped before parsing, so the object reads as if it
    // were absent.
    service.SetReply("/sinhro/pib", fakes::Reply::Body("\xEF\xBB\xBF{\"result\":\"DA\"}"));
    auto result = Post(service.BaseAddress(), "/sinhro/pib");
    ASSERT_TRUE(result->DajUspeh()) << result->DajPoruku();
    Reply reply(result->DajVrednost());
    EXPECT_EQ(json::Write(*reply), R"({"result":"DA"})");
}

// A redirect counts as a failure and is not followed. The failure message is the status line, and
// asking a failed result for its value throws runtime_error with the same text.
TEST_F(HttpPostTest, ErrorStatusAndRedirectFailWithTheStatusLine) {
    service.SetReply("/sinhro/insert", fakes::Reply::With(500, R"({"result":"x"})"));
    service.SetReply("/sinhro/dohvati", fakes::Reply::With(404, ""));
    auto redirect = fakes::Reply::With(302, "");
    redirect.headers = {{"Location", service.BaseAddress() + "/drugde"}};
    service.SetReply("/sinhro/provera", redirect);
    const struct {
        const char* path;
        const char* statusLine;
    } cases[] = {
        {"/sinhro/insert", "HTTP/1.1 500 Internal Server Error"},
        {"/sinhro/dohvati", "HTTP/1.1 404 Not Found"},
        {"/sinhro/provera", "HTTP/1.1 302 Found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto result = Post(service.BaseAddress(), c.path);
        EXPECT_FALSE(result->DajUspeh());
        EXPECT_EQ(result->DajPoruku(), c.statusLine);
        try {
            result->DajVrednost();
            ADD_FAILURE() << "a failed result gave its value";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.statusLine);
        }
    }
    // The redirect target was never requested, and each case sent exactly one request.
    for (const auto& request : service.Requests()) EXPECT_NE(request.path, "/drugde");
    EXPECT_EQ(service.Requests().size(), 3u);
}

TEST_F(HttpPostTest, RefusedConnectionFailsWithTheClientsText) {
    // Nothing listens on this loopback port, so the connection is refused. curl's message names
    // the host and port, which the check looks for.
    const std::string port = std::to_string(test_support::ClosedLoopbackPort());
    auto result = Post("http://127.0.0.1:" + port, "/sinhro/pib");
    EXPECT_FALSE(result->DajUspeh());
    EXPECT_NE(result->DajPoruku().find("127.0.0.1 port " + port), std::string::npos)
        << result->DajPoruku();
    EXPECT_THROW(result->DajVrednost(), std::runtime_error);
}

// A loopback listener that never accepts, its queue filled so that a further
// connection attempt gets no answer at all.
class FullListener {
public:
    // Binding port 0 lets the system choose a free port, which getsockname then reads back into
    // address. A backlog of 0 is filled by four non-blocking connects whose results are never
    // awaited. That leaves the test's own attempt waiting for an answer.
    FullListener() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 0) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on loopback");
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(fd);
        }
    }
    // The filler sockets are closed before the listener, so the connections the listener queued go
    // away with it.
    ~FullListener() {
        for (const int fd : fillers_) close(fd);
        close(listener_);
    }
    int Port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

TEST_F(HttpPostTest, UnansweredConnectionIsAbandonedAfterTheConnectTimeOut) {
    // The stall limit is set far above the connect limit, so only the connect timer can end the
    // request.
    SetHttpTimeouts({.connect = std::chrono::milliseconds(500), .stalled = std::chrono::milliseconds(30000)});
    FullListener listener;
    const auto start = std::chrono::steady_clock::now();
    auto result = Post("http://127.0.0.1:" + std::to_string(listener.Port()), "/sinhro/pib");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(result->DajUspeh());
    // curl words it "Timeout was reached" or, from its connect phase, "Connection timeout after N ms".
    std::string message = result->DajPoruku();
    // Lower-casing lets one search match both of curl's wordings.
    std::transform(message.begin(), message.end(), message.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(message.find("timeout"), std::string::npos) << result->DajPoruku();
    // The lower bound sits below the 500 ms limit to allow for timer slack; the upper bound
    // catches a time-out that never fired.
    EXPECT_GE(waited, std::chrono::milliseconds(400));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(HttpPostTest, SilentServiceIsAbandonedAfterTheStallTimeOut) {
    // The connect limit is above the stall limit, so a failure here comes from the stall timer and
    // not from connecting.
    SetHttpTimeouts({.connect = std::chrono::milliseconds(2000), .stalled = std::chrono::milliseconds(1000)});
    service.SetReply("/sinhro/insert", fakes::Reply::Silence());
    auto slowReply = fakes::Reply::Body(R"({"result":"DA"})");
    // A 300 ms delay stays well under the 1000 ms stall limit.
    slowReply.delay = std::chrono::milliseconds(300);
    service.SetReply("/sinhro/pib", slowReply);

    const auto start = std::chrono::steady_clock::now();
    auto stalled = Post(service.BaseAddress(), "/sinhro/insert");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(stalled->DajUspeh());
    EXPECT_EQ(stalled->DajPoruku(), "Operation timed out: nothing moved for 1000 ms");
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    EXPECT_LT(waited, std::chrono::seconds(5));

    // A slow answer that keeps within the limit still arrives.
    auto slow = Post(service.BaseAddress(), "/sinhro/pib");
    ASSERT_TRUE(slow->DajUspeh()) << slow->DajPoruku();
    Reply reply(slow->DajVrednost());
    EXPECT_EQ(reply->GetString("result"), "DA");
}

// A peer that sends a byte now and then is never stalled; the overall deadline, the
// process-wide one or the caller's shorter one, ends the request. The stall limit is
// fifty pauses of the peer, which a busy machine does not stretch into one, and the
// deadlines come well before the minute the peer trickles for.
TEST_F(HttpPostTest, TricklingServiceIsAbandonedAtTheOverallDeadline) {
    using std::chrono::milliseconds;
    // One space every 100 ms before the closing {} keeps the reply going for about 60 seconds.
    // Each byte restarts the 5000 ms stall timer.
    service.SetReply("/sinhro/insert", fakes::Reply::Trickle(std::string(600, ' ') + "{}", milliseconds(100)));
    const struct {
        const char* name;
        milliseconds total;
        std::optional<milliseconds> rok;
        const char* message;
    } cases[] = {
        {"process-wide deadline", milliseconds(8000), std::nullopt, "Operation timed out: not finished within 8000 ms"},
        {"caller's deadline", milliseconds(600000), milliseconds(6000), "Operation timed out: not finished within 6000 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetHttpTimeouts({.connect = milliseconds(2000), .stalled = milliseconds(5000), .total = c.total});
        const json::Object request = PibRequest();
        const auto start = std::chrono::steady_clock::now();
        // The fifth argument is the caller's own deadline; std::nullopt leaves only the
        // process-wide one.
        auto result = THelper().PosaljiZahtev(service.BaseAddress(), "/sinhro/insert", &request, {}, c.rok);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(result->DajUspeh());
        EXPECT_EQ(result->DajPoruku(), c.message);
        // curl keeps time by its own clock, which may run a fraction of a millisecond ahead.
        EXPECT_GE(waited, c.rok.value_or(c.total) - milliseconds(50));
        EXPECT_LT(waited, std::chrono::seconds(30));
    }
}

TEST_F(HttpPostTest, TheSchemeAloneDecidesAboutTls) {
    // "https" inside the address of a plain http service changes nothing.
    auto plain = Post(service.BaseAddress() + "/https", "/sinhro/pib");
    ASSERT_TRUE(plain->DajUspeh()) << plain->DajPoruku();
    // The reply is not inspected, only freed.
    delete plain->DajVrednost();
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Requests()[0].path, "/https/sinhro/pib");

    // An https scheme in capitals speaks TLS, which the plain service cannot answer.
    auto secure = Post("HTTPS://127.0.0.1:" + std::to_string(service.Port()), "/sinhro/pib");
    EXPECT_FALSE(secure->DajUspeh());
    EXPECT_NE(secure->DajPoruku(), "");
    // The TLS handshake is not HTTP, so the fake records no new request and the count stays at
    // one.
    EXPECT_EQ(service.Requests().size(), 1u);
}

// A self-signed certificate for 127.0.0.1 in a temporary folder.
class SelfSignedCertificate {
public:
    SelfSignedCertificate() {
        // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder.
        char folder[] = "/tmp/kolvira-tls-XXXXXX";
        if (!mkdtemp(folder)) throw std::runtime_error("cannot create a temporary folder");
        folder_ = folder;
        files_ = {folder_ + "/cert.pem", folder_ + "/key.pem"};
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout '" + files_.privateKey +
            "' -out '" + files_.certificate + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl cannot make a certificate");
    }
    // Removes the folder together with both PEM files.
    ~SelfSignedCertificate() { std::filesystem::remove_all(folder_); }
    const fakes::TlsFiles& Files() const { return files_; }

private:
    std::string folder_;
    fakes::TlsFiles files_;
};

TEST(HttpPostTls, UnverifiableCertificateIsRefusedBeforeAnythingIsSent) {
    SelfSignedCertificate certificate;
    fakes::CentralService service(certificate.Files());
    service.Start();
    json::Object request;
    request.Add("pib", "100200300");

    // The self-signed certificate cannot be verified, so the handshake fails; the message mentions
    // the certificate and the fake receives no request.
    auto result = THelper().PosaljiZahtev(service.BaseAddress(), "/sinhro/pib", &request, {});
    EXPECT_FALSE(result->DajUspeh());
    EXPECT_NE(result->DajPoruku().find("certificate"), std::string::npos) << result->DajPoruku();
    EXPECT_TRUE(service.Requests().empty());
}

// The exit status of the child, which is killed when it has not ended within the wait.
int WaitForExit(pid_t pid, std::chrono::seconds wait) {
    // Polls with WNOHANG every 20 ms. Once the wait has passed, it sends SIGKILL and then blocks
    // in waitpid so the child is reaped. The raw status is returned for WIFEXITED and WEXITSTATUS.
    const auto end = std::chrono::steady_clock::now() + wait;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

// The standalone fake of the demo, started as a program with its state tables from a
// file and replies from a script file and from its command line.
void AnswersWithTheScriptedRepliesAndFromItsState(const std::string& programPath) {
    char scriptPath[] = "/tmp/kolvira-replies-XXXXXX";
    const int scriptFd = mkstemp(scriptPath);
    ASSERT_GE(scriptFd, 0);
    // Script lines are a path, a status, an optional delay=ms and the rest as body. A line
    // starting with # and an empty line should be skipped. The 500 reply carries a body that is
    // not JSON.
    const std::string script = "# path status [delay=ms] [body]\n\n/sinhro/provera 500 delay=10 nije json\n";
    ASSERT_EQ(write(scriptFd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
    close(scriptFd);
    char statePath[] = "/tmp/kolvira-state-XXXXXX";
    const int stateFd = mkstemp(statePath);
    ASSERT_GE(stateFd, 0);
    // The state gives the pazarTotal table one entry, G-1 with 99.5, which the later request reads
    // back.
    const std::string state = R"({"pazarTotal": {"G-1": 99.5}})";
    ASSERT_EQ(write(stateFd, state.data(), state.size()), static_cast<ssize_t>(state.size()));
    close(stateFd);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the write end of the pipe and both original ends are closed.
    // The parent then closes its own write end. Otherwise the read loop after the child exits
    // would never see end-of-file.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::string program = programPath, scriptOption = "--script",
                stateOption = "--state", replyOption = "--reply", reply = R"(/sinhro/pib 200 {"result":"DA"})";
    // posix_spawn needs non-const char pointers, hence the data() of local strings. The list ends
    // with a null pointer.
    char* arguments[] = {program.data(), stateOption.data(), statePath, scriptOption.data(), scriptPath,
                         replyOption.data(), reply.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    // The check comes after the descriptors are closed, so a failed spawn leaves no write end
    // open.
    ASSERT_EQ(spawned, 0);
    FILE* output = fdopen(pipeFds[0], "r");

    char line[256] = {};
    const std::string prefix = "listening on ";
    const std::string listening = std::fgets(line, sizeof line, output) ? line : "";
    const bool started = listening.rfind(prefix, 0) == 0;
    // A first line "listening on X\n" gives X; the substring drops the prefix and the newline. If
    // nothing could be read, listening is empty and started is false.
    const std::string address =
        started ? listening.substr(prefix.size(), listening.size() - prefix.size() - 1) : "";
    json::Object request;
    request.Add("pib", "100200300");
    json::Object guid;
    guid.Add("GUID", "G-1");
    // The checks come only after the program is stopped and the temporary files removed. Because
    // ASSERT returns early, putting them before that step would leave a running process and files
    // behind.
    TRezultat<json::Object*> pib, provera, total;
    if (started) {
        // A program that hangs fails the test in seconds rather than holding it.
        const std::chrono::seconds deadline(10);
        pib = THelper().PosaljiZahtev(address, "/sinhro/pib", &request, {}, deadline);
        provera = THelper().PosaljiZahtev(address, "/sinhro/provera", &request, {}, deadline);
        // The fake looks up the posted GUID in the pazarTotal table from the state file.
        total = THelper().PosaljiZahtev(address, "/sinhro/pazarTotal", &guid, {}, deadline);
    }
    // SIGTERM asks the program to end; WaitForExit kills it if it takes longer than 10 seconds.
    kill(pid, SIGTERM);
    const int status = WaitForExit(pid, std::chrono::seconds(10));
    // The program has ended: what it printed is all in the pipe.
    std::string logged;
    while (std::fgets(line, sizeof line, output)) logged += line;
    fclose(output);
    unlink(scriptPath);
    unlink(statePath);

    ASSERT_TRUE(started) << "the program printed: " << listening;
    ASSERT_TRUE(pib->DajUspeh()) << pib->DajPoruku();
    Reply answer(pib->DajVrednost());
    EXPECT_EQ(answer->GetString("result"), "DA");
    EXPECT_FALSE(provera->DajUspeh());
    EXPECT_EQ(provera->DajPoruku(), "HTTP/1.1 500 Internal Server Error");
    ASSERT_TRUE(total->DajUspeh()) << total->DajPoruku();
    Reply totalAnswer(total->DajVrednost());
    EXPECT_EQ(json::Write(*totalAnswer), R"({"pazar":99.5})");
    // The program prints one line per request: the method, the path and the body as received.
    EXPECT_EQ(logged,
              "POST /sinhro/pib {\"pib\":\"100200300\"}\n"
              "POST /sinhro/provera {\"pib\":\"100200300\"}\n"
              "POST /sinhro/pazarTotal {\"GUID\":\"G-1\"}\n");
    // A sanitized copy ends with a status of its own when it found a fault.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(FakeCentralServiceProgram, AnswersWithTheScriptedRepliesAndFromItsState) {
    // The program paths come from the build as macros. A thread-sanitized build is added only when
    // its macro is defined, and each program is checked in its own run.
    std::vector<std::string> programs = {FAKE_CENTRAL_SERVICE_PROGRAM};
#ifdef FAKE_CENTRAL_SERVICE_TSAN_PROGRAM
    programs.emplace_back(FAKE_CENTRAL_SERVICE_TSAN_PROGRAM);
#endif
    for (const auto& program : programs) {
        SCOPED_TRACE(program);
        AnswersWithTheScriptedRepliesAndFromItsState(program);
    }
}

}  // namespace
