#pragma once
// A RabbitMQ node of one test's own, on loopback ports of its own, for tests that stop
// and start the broker: the shared broker of scripts/services stays untouched. Its
// database lives in a temporary folder, so durable queues survive a restart. Starting
// takes about 15 s on a quiet machine, minutes on a busy one.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/temp_folder.h"

namespace test_support {

class RabbitNode {
public:
    RabbitNode();   // starts it; std::runtime_error when it does not answer in time
    // With the broker's consumer time-out at the span given: a delivery left
    // unacknowledged that long closes its channel. The broker looks every second, not
    // every minute, so that a test waits for it within a bound of its own.
    explicit RabbitNode(std::chrono::milliseconds consumerTimeout);
    ~RabbitNode();  // stops it
    RabbitNode(const RabbitNode&) = delete;
    RabbitNode& operator=(const RabbitNode&) = delete;

    void Stop();
    void Start();

    int Port() const { return port_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }

private:
    TempFolder folder_;
    std::string name_, user_ = "kolvira", password_;
    int port_ = 0, distributionPort_ = 0;
    pid_t group_ = -1;
};

}  // namespace test_support
