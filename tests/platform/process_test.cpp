/*
 * Runs real child processes through the platform's start, list and end functions. StartDetached
 * must start a program in its own session with stdin on /dev/null, leave this process no child to
 * reap, and report the errno of a failed start. RunAndWait must tell exit, signal, timeout and
 * failure to start apart and reap what it started. Lookup matches whole executable names
 * regardless of case, keeps programs whose file was removed, skips zombies and survives /proc
 * entries that vanish. Each ProcessTest has a fresh TempFolder, and UniqueSleep copies sleep into
 * it so that name lookups cannot hit unrelated processes.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/env_setting.h"
#include "platform/executable.h"
#include "platform/held_processes.h"
#include "platform/process_list.h"
#include "platform/process_start.h"
#include "platform/text.h"
#include "support/temp_folder.h"

using namespace std::chrono_literals;
using platform::ProgramRun;
using platform::RunResult;
using test_support::ReadFile;
using test_support::TempFolder;
using test_support::WriteFile;

namespace {

// In /proc/<pid>/stat the state letter comes two characters after the ')' that closes the command
// name. rfind is used because the name itself may contain ')'. Text with no ')' or too short
// counts as not running, and so does a zombie ('Z').
bool Running(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// This process must have no child left, running or zombie.
bool NoChildren() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

class ProcessTest : public ::testing::Test {
protected:
    // A copy of sleep under a name that no other process on this machine has.
    std::string UniqueSleep() {
        // The pid and the per-fixture counter keep names apart across parallel test runs and
        // repeated calls.
        const std::string name = "kvsleep-" + std::to_string(::getpid()) + "-" + std::to_string(++copies_);
        const std::string path = folder.File(name);
        // copy_file fails if the target already exists, which the counter prevents. The copy is
        // then made executable.
        std::filesystem::copy_file(platform::FindProgram("sleep"), path);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    TempFolder folder;

private:
    int copies_ = 0;
};

TEST_F(ProcessTest, DetachedProgramOutlivesTheCallAndLeavesNoZombie) {
    const std::string program = UniqueSleep();
    const std::string name = std::filesystem::path(program).filename();
    const auto started = platform::StartDetached({program, {"30"}, folder.Path(), {}, ""});
    ASSERT_TRUE(started.Started()) << started.error;
    ASSERT_GT(started.pid, 0);

    EXPECT_TRUE(Running(started.pid));
    // The sleep runs, yet waitpid finds no child, so StartDetached left nothing for this process
    // to reap.
    EXPECT_TRUE(NoChildren());
    // A session id different from ours shows the program was put in a session of its own.
    EXPECT_NE(::getsid(started.pid), ::getsid(0));
    char target[256] = {};
    // readlink does not add a terminator, so one byte is kept back in a zeroed buffer.
    ASSERT_GT(::readlink(("/proc/" + std::to_string(started.pid) + "/fd/0").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "/dev/null");

    // Lookup ignores case: the upper-cased name still finds exactly the one pid, and the count of
    // own processes is 1.
    EXPECT_EQ(platform::FindProcesses(platform::UpperCase(name)), std::vector<pid_t>{started.pid});
    EXPECT_EQ(platform::CountOwnProcesses(name), 1);
    // EndProcessByName returns true only when it ended something, so the later call on the same
    // name gives false.
    EXPECT_TRUE(platform::EndProcessByName(platform::UpperCase(name)));
    EXPECT_FALSE(Running(started.pid));
    EXPECT_TRUE(platform::FindProcesses(name).empty());
    EXPECT_FALSE(platform::EndProcessByName(name));
}

TEST_F(ProcessTest, ListingKeepsAProgramWhoseFileWasReplacedAndSkipsZombies) {
    const std::string program = UniqueSleep();
    const std::string name = std::filesystem::path(program).filename();
    const auto started = platform::StartDetached({program, {"30"}, "", {}, ""});
    ASSERT_TRUE(started.Started());
    std::filesystem::remove(program);  // as an update does to a running program
    // Removing the file does not hide the running process from lookup by its name.
    EXPECT_EQ(platform::FindProcesses(name), std::vector<pid_t>{started.pid});

    // The child exits at once and stays unreaped until the waitpid below, so for that time it is a
    // zombie named like this test binary.
    const pid_t zombie = ::fork();
    if (zombie == 0) ::_exit(0);
    while (Running(zombie)) std::this_thread::sleep_for(5ms);
    // platform_tests is this binary's name, which the zombie shares; FindProcesses must still
    // leave the zombie out.
    const auto mine = platform::FindProcesses("platform_tests");
    EXPECT_EQ(std::find(mine.begin(), mine.end(), zombie), mine.end());
    ::waitpid(zombie, nullptr, 0);
    // Ends the 30-second sleep so it does not outlive the test.
    EXPECT_TRUE(platform::EndProcess(started.pid));
}

TEST_F(ProcessTest, DetachedStartReportsWhyItFailed) {
    WriteFile(folder.File("notes.txt"), "not a program");
    const std::string sleep = UniqueSleep();
    struct Case {
        ProgramRun run;
        // A text file without execute permission and a folder both give EACCES. An unknown bare
        // name searched on the path and a missing working folder both give ENOENT.
        int error;
    } cases[] = {
        {{folder.File("missing"), {}, "", {}, ""}, ENOENT},
        {{folder.File("notes.txt"), {}, "", {}, ""}, EACCES},
        {{folder.Path(), {}, "", {}, ""}, EACCES},
        {{"no-such-program-anywhere", {}, "", {}, ""}, ENOENT},
        {{sleep, {"30"}, folder.File("no-such-folder"), {}, ""}, ENOENT},
    };
    for (const auto& c : cases) {
        const auto started = platform::StartDetached(c.run);
        EXPECT_FALSE(started.Started()) << c.run.program;
        EXPECT_EQ(started.error, c.error) << c.run.program;
        EXPECT_EQ(started.pid, -1) << c.run.program;
    }
    // Failed starts must also leave no child behind, and no copy of sleep may be running.
    EXPECT_TRUE(NoChildren());
    EXPECT_TRUE(platform::FindProcesses(std::filesystem::path(sleep).filename().string()).empty());
}

TEST_F(ProcessTest, DetachedProgramGetsItsFolderAndArgumentsUnchanged) {
    // The script writes to a temporary name and then renames it, so result.txt appears only when
    // complete and the poll never reads part of it.
    const std::string script = "printf '%s|' \"$(pwd)\" \"$@\" > result.tmp && mv result.tmp result.txt";
    // "sh" fills $0, so $@ is "a b" and "$HOME;". The expected text shows that each argument
    // reached the child as one word and that $HOME was not expanded.
    const auto started = platform::StartDetached({"/bin/sh", {"-c", script, "sh", "a b", "$HOME;"}, folder.Path(), {}, ""});
    ASSERT_TRUE(started.Started());
    // A detached child cannot be waited for, so the test polls for the file for up to ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!std::filesystem::exists(folder.File("result.txt")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ReadFile(folder.File("result.txt")), folder.Path() + "|a b|$HOME;|");
}

TEST_F(ProcessTest, RunAndWaitOutcomes) {
    struct Case {
        ProgramRun run;
        RunResult::Outcome outcome;
        int exitCode;
    } cases[] = {
        {{"sh", {"-c", "exit 0"}, "", {}, ""}, RunResult::Outcome::Exited, 0},
        {{"sh", {"-c", "exit 3"}, "", {}, ""}, RunResult::Outcome::Exited, 3},
        {{"sh", {"-c", "kill -9 $$"}, "", {}, ""}, RunResult::Outcome::Signalled, SIGKILL},
        {{"sh", {"-c", "sleep 30"}, "", {}, ""}, RunResult::Outcome::TimedOut, 0},
    };
    for (const auto& c : cases) {
        // 300 ms is far shorter than sleep 30, so only the last case times out.
        const RunResult result = platform::RunAndWait(c.run, 300ms);
        EXPECT_EQ(result.outcome, c.outcome) << c.run.arguments[1];
        EXPECT_EQ(result.exitCode, c.exitCode) << c.run.arguments[1];
        EXPECT_EQ(result.Succeeded(), c.exitCode == 0 && c.outcome == RunResult::Outcome::Exited);
        // kill with signal 0 fails only when no process has that pid, so a timed-out child must
        // have been killed and reaped too.
        EXPECT_EQ(::kill(result.pid, 0), -1) << "left running or unreaped: " << c.run.arguments[1];
    }
    // A missing program gives NotStarted with the errno of the failed start.
    const RunResult missing = platform::RunAndWait({folder.File("missing"), {}, "", {}, ""}, 1s);
    EXPECT_EQ(missing.outcome, RunResult::Outcome::NotStarted);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_TRUE(NoChildren());
}

TEST_F(ProcessTest, ChildSeesOnlyWhatItIsGiven) {
    // A descriptor of ours without close-on-exec must not reach the child.
    const int leaked = ::open(folder.Path().c_str(), O_RDONLY);
    // Descriptors 0 to 2 are already open, so a new one is at least 3.
    ASSERT_GE(leaked, 3);
    const std::string out = folder.File("out.txt");
    // In order, the script prints its stdin target, its umask, the one probe variable, whether the
    // leaked descriptor is open, and then a line on stderr.
    const std::string script = "readlink /proc/$$/fd/0; umask; printf '%s\\n' \"$KOLVIRA_PROBE\"; "
                               "[ -e /proc/$$/fd/" + std::to_string(leaked) + " ] && echo open || echo closed; "
                               "echo to-stderr >&2";
    // Only the two listed variables are passed, and output goes to out. The expected text shows
    // that stderr lands in the same file and that the umask is 0022.
    const ProgramRun run{"sh", {"-c", script}, "", {{"KOLVIRA_PROBE", "probe value"}, {"PATH", "/usr/bin:/bin"}}, out};
    const RunResult result = platform::RunAndWait(run, 10s);
    ::close(leaked);
    ASSERT_TRUE(result.Succeeded()) << result.error;
    EXPECT_EQ(ReadFile(out), "/dev/null\n0022\nprobe value\nclosed\nto-stderr\n");

    // The output file is appended to, never emptied.
    platform::RunAndWait({"sh", {"-c", "echo again"}, "", {}, out}, 10s);
    EXPECT_EQ(ReadFile(out), "/dev/null\n0022\nprobe value\nclosed\nto-stderr\nagain\n");
}

TEST_F(ProcessTest, FindProgramLooksOnThePathForExecutableFiles) {
    WriteFile(folder.File("tool"), "#!/bin/sh\n");
    ::chmod(folder.File("tool").c_str(), 0755);
    WriteFile(folder.File("plain"), "");
    std::filesystem::create_directory(folder.File("dir"));
    // The missing folder at the front of PATH is skipped. sh is not found because neither /bin nor
    // /usr/bin is on this PATH.
    const test_support::EnvSetting path("PATH", ("/nonexistent:" + folder.Path()).c_str());
    EXPECT_EQ(platform::FindProgram("tool"), folder.File("tool"));
    // Neither a file without execute bits nor a folder counts as a program.
    EXPECT_EQ(platform::FindProgram("plain"), "");
    EXPECT_EQ(platform::FindProgram("dir"), "");
    EXPECT_EQ(platform::FindProgram("sh"), "");
    // A name containing a slash is returned unchanged, without a search or a check.
    EXPECT_EQ(platform::FindProgram("./x/y"), "./x/y");
    EXPECT_EQ(platform::FindProgram(""), "");
}

TEST_F(ProcessTest, EndProcessKillsWhatIgnoresTheRequest) {
    // The shell ignores SIGTERM, so EndProcess has to end it some other way once 200 ms have
    // passed.
    const std::string script = "trap '' TERM; while :; do sleep 0.05; done";
    const auto started = platform::StartDetached({"/bin/sh", {"-c", script}, "", {}, ""});
    ASSERT_TRUE(started.Started());
    std::this_thread::sleep_for(100ms);  // let the shell set its trap
    EXPECT_TRUE(platform::EndProcess(started.pid, 200ms));
    EXPECT_FALSE(Running(started.pid));
    // Pid 0 and pid -1 would signal a process group or every process, so EndProcess refuses them
    // and returns false.
    EXPECT_FALSE(platform::EndProcess(0));
    EXPECT_FALSE(platform::EndProcess(-1));
}

TEST(Executable, PathAndFolderOfThisProgram) {
    const std::string path = platform::ExecutablePath();
    const std::string folder = platform::ExecutableFolder();
    EXPECT_EQ(std::filesystem::path(path).filename(), "platform_tests");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The folder, which ends in '/', is a prefix of the path.
    EXPECT_EQ(path.substr(0, folder.size()), folder);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST(ProcessList, FindsThisProcessByItsExecutableName) {
    bool found = false;
    for (const auto& process : platform::ListProcesses()) found = found || process.pid == ::getpid();
    EXPECT_TRUE(found);
    const auto mine = platform::FindProcesses("PLATFORM_TESTS");
    EXPECT_NE(std::find(mine.begin(), mine.end(), ::getpid()), mine.end());
    EXPECT_GE(platform::CountOwnProcesses("platform_tests"), 1);
    const auto prefix = platform::FindProcesses("platform_test");  // a name matches whole, not by its start
    EXPECT_EQ(std::find(prefix.begin(), prefix.end(), ::getpid()), prefix.end());
}

// Children that end and are collected a moment later: their /proc files vanish while
// the listing reads them, which must never make the listing fail.
TEST(ProcessList, ProcessesEndingDuringTheListingAreNoError) {
    std::atomic<bool> stop{false};
    // Forks twenty children at a time, lets them exit for 200 microseconds and then reaps them, so
    // /proc entries keep appearing and disappearing.
    std::thread churn([&stop] {
        while (!stop) {
            std::vector<pid_t> children;
            for (int i = 0; i < 20; ++i) {
                const pid_t pid = ::fork();
                if (pid == 0) ::_exit(0);
                if (pid > 0) children.push_back(pid);
            }
            std::this_thread::sleep_for(200us);
            for (const pid_t pid : children) ::waitpid(pid, nullptr, 0);
        }
    });
    int failures = 0;
    // 150 listings run while the churn goes on. Any exception is counted, not allowed to end the
    // test.
    for (int i = 0; i < 150; ++i) {
        try {
            platform::CountOwnProcesses("platform_tests");
        } catch (const std::exception&) {
            ++failures;
        }
    }
    // Stop the churn and join it before checking, so no forks remain in flight when the test ends.
    stop = true;
    churn.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace
