#include "restart/copy_search.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/proc_file.h"
#include "platform/process_list.h"
#include "platform/text.h"

namespace restart {
namespace {

constexpr std::string_view kDeleted = " (deleted)";

std::string Link(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// The effective user id from the status file; -1 when it cannot be read.
long long EffectiveUser(const std::string& status) {
    const std::size_t at = status.find("\nUid:");
    if (at == std::string::npos) return -1;
    char* end = nullptr;
    std::strtoll(status.c_str() + at + 5, &end, 10);
    const long long effective = std::strtoll(end, &end, 10);
    return end == nullptr ? -1 : effective;
}

std::vector<std::string> Arguments(const std::string& commandLine) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < commandLine.size()) {
        const std::size_t end = commandLine.find('\0', start);
        arguments.push_back(commandLine.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return arguments;
}

std::string BaseFolder(const std::vector<std::string>& arguments, const std::string& workFolder,
                       const std::string& programFolder) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--headless") continue;
        if (arguments[i].empty()) break;
        std::string base = arguments[i].size() > 2 ? arguments[i].substr(2) : "";
        if (base.empty() || base[0] != '/') base = workFolder + "/" + base;
        return RealFolder(base);
    }
    return programFolder;
}

std::string UserName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) return found->pw_name;
    return std::to_string(uid);
}

}  // namespace

std::string RealFolder(const std::string& folder) {
    char* real = ::realpath(folder.c_str(), nullptr);
    if (real == nullptr) return {};
    std::string text(real);
    std::free(real);
    return text;
}

FoundCopies FindCopies(const std::string& programName, const std::string& folder) {
    FoundCopies found;
    for (const pid_t pid : platform::FindProcesses(programName)) {
        if (pid == ::getpid()) continue;
        platform::ProcessHandle handle = platform::ProcessHandle::Open(pid);
        if (!handle.Held()) continue;
        const std::string proc = "/proc/" + std::to_string(pid);
        std::string program = Link(proc + "/exe");
        if (program.ends_with(kDeleted)) program.resize(program.size() - kDeleted.size());
        const std::size_t slash = program.rfind('/');
        if (slash == std::string::npos || !platform::SameText(program.substr(slash + 1), programName)) continue;
        const std::string workFolder = Link(proc + "/cwd");
        const std::vector<std::string> arguments = Arguments(platform::ReadProcFile(proc + "/cmdline"));
        const long long uid = EffectiveUser(platform::ReadProcFile(proc + "/status"));
        if (workFolder.empty() || arguments.empty() || uid < 0 || !handle.Running()) continue;
        const std::string programFolder = RealFolder(FolderOf(program));
        if (BaseFolder(arguments, workFolder, programFolder) != folder && programFolder != folder) continue;
        if (static_cast<uid_t>(uid) != ::geteuid()) {
            found.others.push_back("pid " + std::to_string(pid) + " of user " + UserName(static_cast<uid_t>(uid)) +
                                   " (uid " + std::to_string(uid) + ")");
            continue;
        }
        if (found.own.empty()) {
            found.program = program;
            found.workFolder = workFolder;
            found.arguments.assign(arguments.begin() + 1, arguments.end());
            found.programFolder = programFolder;
        }
        found.own.push_back(std::move(handle));
    }
    return found;
}

}  // namespace restart
