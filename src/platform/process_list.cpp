/*
 * Lists processes by scanning the numeric entries of /proc and naming each from its exe link, else
 * from its command line. ProcessesIn, FindProcesses and EndProcessByName filter that list.
 * EndProcess signals by pid and polls /proc/<pid>/stat until the process is gone or a zombie.
 */
#include "platform/process_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/proc_file.h"
#include "platform/text.h"

namespace platform {
namespace {

std::string LastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string NameOf(pid_t pid) {
    const std::string program = ProgramFile(pid);
    if (!program.empty()) return LastPart(program);
    const std::string commandLine = ReadProcFile("/proc/" + std::to_string(pid) + "/cmdline");
    // cmdline separates arguments with NUL bytes; the view over c_str stops at the first one, so
    // "/opt/bin/Pelorin\0--x" gives "Pelorin". An empty command line gives "", which ListProcesses
    // leaves out.
    return LastPart(std::string_view(commandLine.c_str()));
}

// Gone, or a zombie that only waits for its parent to collect it.
bool Ended(pid_t pid) {
    const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name in parentheses may hold spaces or ')', so the last ')' is searched; the
    // state letter stands two characters after it, as 'S' in "12 (a b) S 1". A missing or short
    // file counts as ended.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return true;
    const char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

bool WaitEnded(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (Ended(pid)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // /proc is polled every 10 ms until the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool LinkIsIn(const std::string& link, const std::string& folder) {
    char target[4096];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    if (n <= 0) return false;
    const std::string_view path(target, static_cast<std::size_t>(n));
    // The folder itself or a path below it matches: for "/srv/a", "/srv/a/b" matches and "/srv/ab"
    // does not.
    return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

}  // namespace

std::string ProgramFile(pid_t pid) {
    std::string program = ReadProcLink("/proc/" + std::to_string(pid) + "/exe");
    constexpr std::string_view kDeleted = " (deleted)";
    if (program.size() > kDeleted.size() && program.ends_with(kDeleted))
        program.resize(program.size() - kDeleted.size());
    return program;
}

std::vector<ProcessEntry> ListProcesses() {
    std::vector<ProcessEntry> processes;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return processes;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string_view text(entry->d_name);
        // Only names made of digits alone are processes; "self" and the other entries are skipped.
        if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const auto pid = static_cast<pid_t>(std::stol(std::string(text)));
        std::string name = NameOf(pid);
        if (!name.empty()) processes.push_back({pid, std::move(name)});
    }
    ::closedir(proc);
    std::sort(processes.begin(), processes.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return processes;
}

std::vector<ProcessEntry> ProcessesIn(const std::string& folder) {
    std::vector<ProcessEntry> found;
    std::error_code error;
    // The /proc cwd and exe links hold resolved paths, so the folder is resolved too before
    // comparing; a folder that cannot be resolved finds nothing.
    const std::string real = std::filesystem::weakly_canonical(folder, error).string();
    if (error) return found;
    for (auto& process : ListProcesses()) {
        const std::string base = "/proc/" + std::to_string(process.pid);
        if (LinkIsIn(base + "/cwd", real) || LinkIsIn(base + "/exe", real)) found.push_back(std::move(process));
    }
    return found;
}

bool AnyProcessIn(const std::string& folder) { return !ProcessesIn(folder).empty(); }

std::vector<pid_t> FindProcesses(std::string_view name) {
    std::vector<pid_t> found;
    for (const auto& process : ListProcesses())
        if (SameText(process.name, name)) found.push_back(process.pid);
    return found;
}

bool EndProcess(pid_t pid, std::chrono::milliseconds grace) {
    // 0 and negative ids would signal whole process groups.
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0) return false;
    if (WaitEnded(pid, grace)) return true;
    ::kill(pid, SIGKILL);
    return WaitEnded(pid, std::chrono::milliseconds(2000));
}

bool EndProcessByName(std::string_view name, std::chrono::milliseconds grace) {
    for (const pid_t pid : FindProcesses(name))
        if (pid != ::getpid()) return EndProcess(pid, grace);
    return false;
}

}  // namespace platform
