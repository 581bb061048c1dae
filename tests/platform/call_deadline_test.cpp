// A blocking call past its deadline has the TCP connection it waits on shut down, in
// whichever way it waits; a call that ends in time, or that waits on anything but a TCP
// connection, is left alone.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>

#include "platform/call_deadline.h"

namespace {

using namespace std::chrono_literals;

// Both ends of a TCP connection over loopback.
class LoopbackConnection {
public:
    // Listens on a loopback port the kernel picks (the zeroed address leaves port 0), reads that
    // port back through getsockname, connects the client to it and accepts the server end; any
    // failed step throws.
    LoopbackConnection() {
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        client_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The && chain stops at the first failing call, and server_ is assigned only inside it, so
        // it keeps -1 if accept4 is never reached.
        const bool made = listener >= 0 && client_ >= 0 &&
                          bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                          listen(listener, 1) == 0 &&
                          getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                          connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                          (server_ = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;
        // The listener is needed only for the one accept, so it is closed on success and failure
        // alike before any throw.
        if (listener >= 0) close(listener);
        if (!made) throw std::runtime_error("no loopback connection");
    }
    ~LoopbackConnection() {
        close(client_);
        if (server_ >= 0) close(server_);
    }
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;

    int Client() const { return client_; }
    int Server() const { return server_; }

private:
    int client_ = -1;
    int server_ = -1;
};

// cut holds what deadline.End() reports, which the tests expect true only when the deadline shut
// the connection down; returned is the wait's own return value.
struct Result {
    bool cut = false;
    ssize_t returned = 0;
};

// Runs the wait on a thread of its own under a deadline.
std::future<Result> WaitUnder(std::chrono::milliseconds limit, std::function<ssize_t()> wait) {
    // std::launch::async gives the wait a thread of its own, so the deadline is armed on the same
    // thread that blocks, before wait() starts, and End() runs there after it returns.
    return std::async(std::launch::async, [limit, wait = std::move(wait)] {
        platform::CallDeadline deadline(limit);
        const ssize_t returned = wait();
        return Result{deadline.End(), returned};
    });
}

TEST(CallDeadline, TheTcpConnectionAWaitPastItsDeadlineIsBlockedOnIsShutDown) {
    struct Case {
        const char* name;
        std::function<ssize_t(int)> wait;
    };
    // Nothing is ever sent on the client end, so only the deadline can end each wait; poll and
    // select are given no timeout of their own.
    const Case cases[] = {
        {"recv", [](int fd) { char byte; return recv(fd, &byte, 1, 0); }},
        {"read", [](int fd) { char byte; return read(fd, &byte, 1); }},
        {"poll", [](int fd) {
             pollfd one{fd, POLLIN, 0};
             return static_cast<ssize_t>(poll(&one, 1, -1));
         }},
        {"select", [](int fd) {
             fd_set readable;
             FD_ZERO(&readable);
             FD_SET(fd, &readable);
             return static_cast<ssize_t>(select(fd + 1, &readable, nullptr, nullptr, nullptr));
         }},
    };
    for (const Case& c : cases) {
        LoopbackConnection connection;
        // Opened alongside the waited-on connection to show that the shutdown reaches only the
        // descriptor being waited on.
        LoopbackConnection other;  // another connection of the process, not waited on
        auto waiting = WaitUnder(200ms, [&] { return c.wait(connection.Client()); });
        // Ten seconds bounds a shutdown that never comes, so the test fails rather than hangs; the
        // deadline itself is 200 ms.
        ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready) << c.name << " still waits";
        const Result result = waiting.get();
        EXPECT_TRUE(result.cut) << c.name;
        // The other connection still carries bytes both ways.
        char byte = 'x';
        // MSG_NOSIGNAL keeps a send on a shut-down socket from raising SIGPIPE and killing the
        // test process.
        EXPECT_EQ(send(other.Client(), &byte, 1, MSG_NOSIGNAL), 1) << c.name;
        EXPECT_EQ(recv(other.Server(), &byte, 1, 0), 1) << c.name;
        EXPECT_EQ(send(other.Server(), &byte, 1, MSG_NOSIGNAL), 1) << c.name;
        EXPECT_EQ(recv(other.Client(), &byte, 1, 0), 1) << c.name;
    }
}

TEST(CallDeadline, ACallThatEndsInTimeOrWaitsOnNoTcpConnectionIsLeftAlone) {
    LoopbackConnection connection;
    char byte = 'x';
    ASSERT_EQ(send(connection.Server(), &byte, 1, MSG_NOSIGNAL), 1);
    // A byte is already queued, so recv returns 1 at once, well within 5 s; the connection must
    // then still carry bytes both ways.
    auto inTime = WaitUnder(5s, [&] { return recv(connection.Client(), &byte, 1, 0); });
    const Result ended = inTime.get();
    EXPECT_FALSE(ended.cut);
    EXPECT_EQ(ended.returned, 1);
    EXPECT_EQ(send(connection.Client(), &byte, 1, MSG_NOSIGNAL), 1);
    EXPECT_EQ(recv(connection.Server(), &byte, 1, 0), 1);

    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    // A pipe is no TCP connection, so the read outlives its 100 ms deadline, as the 600 ms wait
    // checks, and ends only when the byte below is written.
    auto onPipe = WaitUnder(100ms, [&] {
        char received;
        return read(pipeEnds[0], &received, 1);
    });
    EXPECT_EQ(onPipe.wait_for(600ms), std::future_status::timeout);
    const char written = 'y';
    ASSERT_EQ(write(pipeEnds[1], &written, 1), 1);
    const Result piped = onPipe.get();
    EXPECT_FALSE(piped.cut);
    EXPECT_EQ(piped.returned, 1);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

}  // namespace
