#pragma once
// A systemd user manager of one test's own, as a shop user's lingering manager runs its
// timers: started in a mount namespace of its own (where /run/systemd/system says the
// computer was booted with systemd, which a container's first process is not), with
// its runtime folder and its unit folder (XDG_CONFIG_HOME/systemd/user) in folders of
// the test, which this process's `systemctl --user` then reaches. The manager takes this
// process's environment as it is when it starts (TZ among it). Starting it needs root,
// as CI runs, and unshare; where it cannot be had, Running() is false and Why() says
// why. It is stopped afterwards, and when the test is killed.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/process_start.h"
#include "support/env_setting.h"
#include "support/killed_test_watch.h"

namespace test_support {

class UserSystemd {
public:
    explicit UserSystemd(const std::string& folder)
        : runtime_(folder + "/run"), config_(folder + "/config") {
        std::filesystem::create_directories(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        std::filesystem::create_directories(config_ + "/systemd/user");
        runtimeEnv_.emplace("XDG_RUNTIME_DIR", runtime_);
        configEnv_.emplace("XDG_CONFIG_HOME", config_);
        busEnv_.emplace("DBUS_SESSION_BUS_ADDRESS", nullptr);
        const std::string manager = "/lib/systemd/systemd";
        if (::geteuid() != 0) {
            why_ = "not root";
        } else if (platform::FindProgram("unshare").empty() || !std::filesystem::exists(manager)) {
            why_ = "no unshare or no systemd";
        } else {
            const platform::StartResult start = platform::StartDetached(
                {"unshare",
                 {"--mount", "--propagation", "private", "/bin/sh", "-c",
                  "d=/run/systemd; [ -d $d ] || d=/run; mount -t tmpfs none $d && mkdir -p /run/systemd/system || exit 1\n" +
                      Watch(::getpid()) + "exec " + manager + " --user"},
                 "", {}, folder + "/manager.txt"});
            if (start.Started()) pid_ = start.pid;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (pid_ > 0 && !Answers() && std::chrono::steady_clock::now() < limit) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!Answers()) why_ = "the user manager does not answer";
        }
    }
    ~UserSystemd() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (::kill(pid_, 0) == 0 && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (::kill(pid_, 0) == 0) ::kill(pid_, SIGKILL);
    }
    UserSystemd(const UserSystemd&) = delete;
    UserSystemd& operator=(const UserSystemd&) = delete;

    bool Running() const { return why_.empty(); }
    const std::string& Why() const { return why_; }

    // A property of a unit, as `systemctl --user show` prints its value; "" when the
    // manager cannot tell.
    std::string Property(const std::string& unit, const std::string& name) const {
        const std::string output = runtime_ + "/property.txt";
        std::filesystem::remove(output);
        platform::RunAndWait({"systemctl", {"--user", "show", "--value", "-p", name, unit}, "", {}, output},
                             std::chrono::seconds(10));
        std::string value;
        if (FILE* file = std::fopen(output.c_str(), "r")) {
            char line[512];
            if (std::fgets(line, sizeof line, file) != nullptr) value = line;
            std::fclose(file);
        }
        while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
        return value;
    }

private:
    // The manager is adopted by init: the watch stops it once a killed test is gone.
    static std::string Watch(pid_t test) { return "m=$$; " + StopWhenTestIsGone(test, "$m") + " &\n"; }

    static bool Answers() {
        return platform::RunAndWait({"systemctl", {"--user", "show-environment"}, "", {}, ""}, std::chrono::seconds(10))
            .Succeeded();
    }

    std::string runtime_;
    std::string config_;
    std::optional<EnvSetting> runtimeEnv_;
    std::optional<EnvSetting> configEnv_;
    std::optional<EnvSetting> busEnv_;
    pid_t pid_ = -1;
    std::string why_;
};

}  // namespace test_support
