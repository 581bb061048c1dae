/*
 * Forks a child that starts the user manager, reports over a pipe whether it runs, and then waits
 * to be killed. The parent sends it SIGKILL, so no destructor stops the manager, and polls for up
 * to 30 seconds expecting the manager to stop answering.
 */
#include "support/user_systemd.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "support/env_setting.h"
#include "support/temp_folder.h"

namespace {

// The same check as UserSystemd's Answers, which is private.
bool ManagerAnswers() {
    return platform::RunAndWait({"systemctl", {"--user", "show-environment"}, "", {}, ""}, std::chrono::seconds(10)).Succeeded();
}

// A test that is killed (the test runner's time-out) leaves no user manager running: it
// would stay for as long as the machine runs, one more at each such run.
TEST(UserSystemd, TheManagerEndsWhenTheTestThatStartedItIsKilled) {
    const test_support::TempFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        ::close(ready[0]);
        const test_support::UserSystemd systemd(folder.Path());
        const char running = systemd.Running() ? 'y' : 'n';
        if (::write(ready[1], &running, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char running = 'n';
    // If the child dies before writing, read returns 0 and told is false.
    const bool told = ::read(ready[0], &running, 1) == 1;
    ::close(ready[0]);
    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    if (!told || running != 'y') GTEST_SKIP() << "no systemd user manager here (it needs root, unshare and systemd)";

    // The child's settings ended with it, so the parent points systemctl at the same runtime
    // folder to reach that manager.
    const test_support::EnvSetting runtime("XDG_RUNTIME_DIR", folder.Path() + "/run");
    const test_support::EnvSetting bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ManagerAnswers() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const bool answers = ManagerAnswers();
    // Stops a leftover manager so that a failing run does not leave it behind.
    if (answers) platform::RunAndWait({"systemctl", {"--user", "exit"}, "", {}, ""}, std::chrono::seconds(10));
    EXPECT_FALSE(answers) << "the manager outlived the test that started it";
}

}  // namespace
