#include "support/rabbit_node.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/process_start.h"
#include "support/killed_test_watch.h"

namespace test_support {

namespace {

// A loopback port that nothing listens on at the moment, below the range from which the
// kernel hands out ports (to bind(0) and to connect()): in the minute a node takes to
// listen on it, no other test's listener or connection is given it.
int FreePort() {
    int low = 32768;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low;
    std::random_device random;
    std::uniform_int_distribution<int> pick(10000, std::max(10001, low - 1));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int port = pick(random);
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (probe >= 0) ::close(probe);
        if (free) return port;
    }
    throw std::runtime_error("no free loopback port");
}

bool Answers(int port) {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool answers = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return answers;
}

std::string RandomText() {
    std::random_device random;
    std::string text;
    for (int i = 0; i < 16; ++i) text += "0123456789abcdef"[random() % 16];
    return text;
}

}  // namespace

RabbitNode::RabbitNode() : RabbitNode(std::chrono::milliseconds(0)) {}

RabbitNode::RabbitNode(std::chrono::milliseconds consumerTimeout)
    : name_("kolvira-test-" + std::to_string(::getpid()) + "-" + RandomText().substr(0, 6) + "@localhost"),
      password_(RandomText()),
      port_(FreePort()),
      distributionPort_(FreePort()) {
    std::filesystem::create_directories(folder_.Path() + "/log");
    // The node's first start creates the user from its configuration, which only this
    // process can read.
    const std::string configuration = folder_.Path() + "/rabbitmq.conf";
    WriteFile(configuration, "");
    std::filesystem::permissions(configuration, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    WriteFile(configuration, "listeners.tcp.default = 127.0.0.1:" + std::to_string(port_) +
                                                     "\ndefault_user = " + user_ + "\ndefault_pass = " + password_ +
                                                     "\nloopback_users = none\n" +
                                                     (consumerTimeout.count() > 0 ? "consumer_timeout = " +
                                                      std::to_string(consumerTimeout.count()) + "\n" : std::string()));
    WriteFile(folder_.Path() + "/advanced.config",
              consumerTimeout.count() > 0 ? "[{rabbit, [{channel_tick_interval, 1000}]}].\n" : "[].\n");
    WriteFile(folder_.Path() + "/enabled_plugins", "[].\n");
    Start();
}

RabbitNode::~RabbitNode() {
    try {
        Stop();
    } catch (...) {
    }
}

void RabbitNode::Start() {
    const std::string dir = folder_.Path();
    platform::ProgramRun run;
    run.program = "/usr/lib/rabbitmq/bin/rabbitmq-server";
    run.environment = {{"HOME", dir},
                       {"RABBITMQ_NODENAME", name_},
                       {"RABBITMQ_MNESIA_BASE", dir + "/mnesia"},
                       {"RABBITMQ_LOG_BASE", dir + "/log"},
                       {"RABBITMQ_CONFIG_FILE", dir + "/rabbitmq.conf"},
                       {"RABBITMQ_ADVANCED_CONFIG_FILE", dir + "/advanced.config"},
                       {"RABBITMQ_ENABLED_PLUGINS_FILE", dir + "/enabled_plugins"},
                       {"RABBITMQ_DIST_PORT", std::to_string(distributionPort_)},
                       {"ERL_EPMD_ADDRESS", "127.0.0.1"},
                       {"RABBITMQ_SERVER_ADDITIONAL_ERL_ARGS", "-kernel inet_dist_use_interface {127,0,0,1}"}};
    run.outputFile = dir + "/log/console.log";
    const platform::StartResult started = platform::StartDetached(run);
    if (!started.Started()) throw std::runtime_error("rabbitmq-server did not start");
    group_ = ::getpgid(started.pid);  // the program runs in a process group of its own
    platform::StartDetached({"/bin/sh", {"-c", StopWhenTestIsGone(::getpid(), "-" + std::to_string(group_))}, "", {}, ""});
    // A node boots in about 15 s on a quiet machine and took over two minutes beside a
    // full parallel run; one that ends meanwhile has failed and is not waited for.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (;;) {
        // A node that has ended answers nothing, whoever else may listen on its port.
        const bool ended = ::kill(-group_, 0) != 0;
        if (!ended && Answers(port_)) return;
        if (ended || std::chrono::steady_clock::now() > end) {
            // Not left running: a constructor that throws runs no destructor.
            Stop();
            std::string console = ReadFile(run.outputFile);
            if (console.size() > 2000) console.erase(0, console.size() - 2000);
            throw std::runtime_error(std::string("the test's RabbitMQ node ") +
                                     (ended ? "ended before it answered" : "did not answer within 5 minutes") +
                                     "; the end of its console:\n" + console);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void RabbitNode::Stop() {
    if (group_ <= 0) return;
    ::kill(-group_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::kill(-group_, 0) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (::kill(-group_, 0) == 0) ::kill(-group_, SIGKILL);
    group_ = -1;
}

}  // namespace test_support
