/*
 * Finds the copies of a program tied to a folder by reading each held process's /proc entries. The
 * working-folder link and the NUL-separated command line decide the process's base folder, and the
 * real path of its program file's folder gives a second candidate. Copies that belong to other
 * users are only described. This user's copies are collected as handles, and the first one's
 * program, arguments and folders are kept for starting it again.
 */
#include "restart/copy_search.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/held_processes.h"
#include "platform/proc_file.h"

namespace restart {
namespace {

// A path with no slash, or with only a leading one, yields "/"; for example "/pk" gives "/" and
// "/opt/pk" gives "/opt".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// Each argument in cmdline ends with a NUL, so a trailing NUL ends the loop without adding an
// empty last argument: "a\0b\0" gives {"a", "b"}.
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
        // The first two characters are dropped, so "-b/data" gives "/data". An argument of two
        // characters or fewer gives an empty base, and a relative base is joined to the process's
        // working folder before its real path is taken.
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
    // An unknown uid, or a failed lookup, falls back to the uid's number as text.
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
    for (platform::HeldProcess& process : platform::HoldProcesses(programName)) {
        const pid_t pid = process.handle.Pid();
        if (pid == ::getpid()) continue;
        const std::string proc = "/proc/" + std::to_string(pid);
        const std::string workFolder = platform::ReadProcLink(proc + "/cwd");
        const std::vector<std::string> arguments = Arguments(platform::ReadProcFile(proc + "/cmdline"));
        // Processes whose working folder or command line reads as empty are skipped.
        if (workFolder.empty() || arguments.empty() || !process.handle.Running()) continue;
        const std::string programFolder = RealFolder(FolderOf(process.program));
        // A copy counts when either its base folder or its program folder equals folder, so folder
        // must already be a real path for the comparison to match.
        if (BaseFolder(arguments, workFolder, programFolder) != folder && programFolder != folder) continue;
        if (!process.Own()) {
            found.others.push_back("pid " + std::to_string(pid) + " of user " + UserName(process.user) + " (uid " +
                                   std::to_string(process.user) + ")");
            continue;
        }
        if (found.own.empty()) {
            found.program = process.program;
            found.workFolder = workFolder;
            // The first argument, the program itself, is dropped, so arguments holds only what is
            // passed again on a restart.
            found.arguments.assign(arguments.begin() + 1, arguments.end());
            found.programFolder = programFolder;
        }
        found.own.push_back(std::move(process.handle));
    }
    return found;
}

}  // namespace restart
