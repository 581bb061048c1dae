#include "platform/process_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <thread>

#include "platform/descriptor.h"

extern char** environ;

namespace platform {
namespace {

// Keeps our own descriptors clear of 0-2 so that the child's dup2 calls cannot clobber
// them when this process was started with a standard descriptor closed.
int AboveStandard(int fd) {
    if (fd < 0 || fd > 2) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

// What the child reports through the close-on-exec pipe: its pid, or the errno of a
// failure before or at exec. End of file without an error means exec succeeded.
struct Report {
    int kind;  // 0 pid, 1 error
    int value;
};

void SendReport(int fd, int kind, int value) {
    const Report report{kind, value};
    while (::write(fd, &report, sizeof report) < 0 && errno == EINTR) {
    }
}

// Everything the child needs, made before fork: after fork only async-signal-safe
// calls are allowed, so no allocation happens there.
struct Prepared {
    std::string path;
    std::vector<std::string> argumentTexts;
    std::vector<std::string> environmentTexts;
    std::vector<char*> argv;
    std::vector<char*> envp;
    Descriptor input;
    Descriptor output;
    Descriptor reportRead;
    Descriptor reportWrite;
    int error = 0;
};

void Prepare(const ProgramRun& run, Prepared& p) {
    p.path = FindProgram(run.program);
    if (p.path.empty()) {
        p.error = ENOENT;
        return;
    }
    p.argumentTexts.push_back(run.program);
    p.argumentTexts.insert(p.argumentTexts.end(), run.arguments.begin(), run.arguments.end());
    for (auto& text : p.argumentTexts) p.argv.push_back(text.data());
    p.argv.push_back(nullptr);

    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const auto sameName = [&text](const auto& setting) {
            const std::string& name = setting.first;
            return text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=';
        };
        if (std::none_of(run.environment.begin(), run.environment.end(), sameName))
            p.environmentTexts.emplace_back(text);
    }
    for (const auto& setting : run.environment) p.environmentTexts.push_back(setting.first + "=" + setting.second);
    for (auto& text : p.environmentTexts) p.envp.push_back(text.data());
    p.envp.push_back(nullptr);

    p.input.Reset(AboveStandard(::open("/dev/null", O_RDWR | O_CLOEXEC)));
    const int output = run.outputFile.empty()
                           ? ::open("/dev/null", O_RDWR | O_CLOEXEC)
                           : ::open(run.outputFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    p.output.Reset(AboveStandard(output));
    int pipeEnds[2];
    if (p.input.Get() < 0 || p.output.Get() < 0 || ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        p.error = errno;
        return;
    }
    p.reportRead.Reset(AboveStandard(pipeEnds[0]));
    p.reportWrite.Reset(AboveStandard(pipeEnds[1]));
    if (p.reportRead.Get() < 0 || p.reportWrite.Get() < 0) p.error = errno;
}

// Runs in the child after fork: only async-signal-safe calls from here on. The working
// folder is the open one when there is one (folderFd), else the named one.
[[noreturn]] void ExecChild(const Prepared& p, const char* folder, int folderFd = -1) {
    const int report = p.reportWrite.Get();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) sigaction(s, &standard, nullptr);
    ::umask(022);
    if (::dup2(p.input.Get(), 0) < 0 || ::dup2(p.output.Get(), 1) < 0 || ::dup2(p.output.Get(), 2) < 0 ||
        (folderFd >= 0 ? ::fchdir(folderFd) != 0 : *folder != '\0' && ::chdir(folder) != 0)) {
        SendReport(report, 1, errno);
        ::_exit(127);
    }
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(p.path.c_str(), p.argv.data(), p.envp.data());
    SendReport(report, 1, errno);
    ::_exit(127);
}

// Reads the child's reports until every copy of the pipe's write end is gone.
void ReadReports(int fd, pid_t& pid, int& error) {
    Report report{};
    for (;;) {
        const ssize_t n = ::read(fd, &report, sizeof report);
        if (n < 0 && errno == EINTR) continue;
        if (n != static_cast<ssize_t>(sizeof report)) return;
        if (report.kind == 0) pid = report.value;
        else error = report.value;
    }
}

void Reap(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The child's wait status, or nullopt when it still runs at the limit.
std::optional<int> WaitLimited(pid_t pid, std::chrono::milliseconds limit) {
    // A pidfd becomes readable when the child ends (glibc's own wrapper is not usable
    // from C++ here, its header lacks the C linkage).
    const Descriptor watch(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t rc = ::waitpid(pid, &status, WNOHANG);
        if (rc == pid) return status;
        if (rc < 0 && errno != EINTR) return W_EXITCODE(255, 0);  // reaped elsewhere: outcome unknown
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        if (watch.Get() >= 0) {
            pollfd fd{watch.Get(), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
        } else {
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
    }
}

}  // namespace

std::string FindProgram(std::string_view name) {
    const char* setting = std::getenv("PATH");
    return FindProgramOn(name, setting != nullptr ? setting : "/usr/local/bin:/usr/bin:/bin", {});
}

std::string FindProgramOn(std::string_view name, std::string_view folders, const std::string& from) {
    const auto runnable = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.empty()) return {};
    if (name.find('/') != std::string_view::npos) return std::string(name);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folders.find(':', start);
        const std::size_t length = end == std::string_view::npos ? std::string_view::npos : end - start;
        std::string folder(folders.substr(start, length));
        if (folder.empty()) folder = ".";
        if (!from.empty() && folder[0] != '/') folder = from + "/" + folder;
        const std::string path = folder + "/" + std::string(name);
        if (runnable(path)) return path;
        if (end == std::string_view::npos) return {};
        start = end + 1;
    }
}

namespace {

// Starts in the named folder, or in the open one when folderFd is one.
StartResult StartDetachedFrom(const ProgramRun& run, int folderFd) {
    Prepared p;
    Prepare(run, p);
    if (p.error != 0) return {-1, p.error};
    const pid_t first = ::fork();
    if (first < 0) return {-1, errno};
    if (first == 0) {
        // The intermediate child exits at once, so the program is adopted by init and
        // never becomes a zombie of ours.
        ::setsid();
        const pid_t second = ::fork();
        if (second < 0) {
            SendReport(p.reportWrite.Get(), 1, errno);
            ::_exit(127);
        }
        if (second > 0) ::_exit(0);
        SendReport(p.reportWrite.Get(), 0, static_cast<int>(::getpid()));
        ExecChild(p, run.folder.c_str(), folderFd);
    }
    p.reportWrite.Reset();
    Reap(first);
    StartResult result;
    ReadReports(p.reportRead.Get(), result.pid, result.error);
    if (result.error == 0 && result.pid <= 0) result.error = ECHILD;
    if (result.error != 0) result.pid = -1;
    return result;
}

}  // namespace

StartResult StartDetached(const ProgramRun& run) { return StartDetachedFrom(run, -1); }

StartResult StartDetachedIn(int folder, const ProgramRun& run) {
    ProgramRun inFolder = run;
    inFolder.program = "./" + run.program;
    inFolder.folder.clear();
    return StartDetachedFrom(inFolder, folder);
}

StartResult StartChild(const ProgramRun& run) {
    Prepared p;
    Prepare(run, p);
    if (p.error != 0) return {-1, p.error};
    const pid_t pid = ::fork();
    if (pid < 0) return {-1, errno};
    if (pid == 0) {
        ::setsid();
        ExecChild(p, run.folder.c_str());
    }
    p.reportWrite.Reset();
    pid_t unused = -1;
    StartResult result{pid, 0};
    ReadReports(p.reportRead.Get(), unused, result.error);
    if (result.error != 0) {
        Reap(pid);
        result.pid = -1;
    }
    return result;
}

RunResult RunAndWait(const ProgramRun& run, std::chrono::milliseconds limit) {
    RunResult result;
    const StartResult start = StartChild(run);
    if (!start.Started()) {
        result.error = start.error;
        return result;
    }
    const pid_t pid = start.pid;
    result.pid = pid;
    const std::optional<int> waited = WaitLimited(pid, limit);
    if (!waited) {
        ::kill(-pid, SIGKILL);
        Reap(pid);
        result.outcome = RunResult::Outcome::TimedOut;
        return result;
    }
    const int status = *waited;
    if (WIFEXITED(status)) {
        result.outcome = RunResult::Outcome::Exited;
        result.exitCode = WEXITSTATUS(status);
    } else {
        result.outcome = RunResult::Outcome::Signalled;
        result.exitCode = WTERMSIG(status);
    }
    return result;
}

}  // namespace platform
