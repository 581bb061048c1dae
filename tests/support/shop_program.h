#pragma once
// The real program, started from a copy in the shop's bin folder (under the shop's
// program name, so that no other copy on the machine makes it refuse to start), with the
// shop's base folder and the shop's root as its current folder; its output goes to
// izlaz.txt in the root.
#include <sys/types.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "platform/process_start.h"
#include "support/shop.h"

namespace test_support {

class ShopProgram {
public:
    // program: the built program to copy; arguments follow the base folder. A run
    // longer than limit is killed.
    ShopProgram(const Shop& shop, const std::string& program, const std::vector<std::string>& arguments,
                std::vector<std::pair<std::string, std::string>> environment = {},
                std::chrono::milliseconds limit = std::chrono::seconds(150));
    ~ShopProgram();
    ShopProgram(const ShopProgram&) = delete;
    ShopProgram& operator=(const ShopProgram&) = delete;

    // The running copy in this shop's folder; -1 before it runs or after it ended.
    pid_t Pid() const;
    void Send(int signal) const;
    // Waits for the end of the run (once).
    platform::RunResult End();
    // SIGTERM, then the end of the run.
    platform::RunResult Stop();
    // Whether the run has ended.
    bool Ended() const;

private:
    const Shop& shop_;
    platform::ProgramRun run_;
    std::future<platform::RunResult> result_;
};

}  // namespace test_support
