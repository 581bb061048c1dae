#pragma once
// The second local user of the tests that run as root: nobody, how to run a program as
// that user (nobody's group, no other), what that user can reach, and a file of that
// user's. What a test runs as nobody lies where nobody reaches it: a checkout, as a home
// (/root among them), may lie in a folder that only its owner can enter.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/process_start.h"

// Given by a sanitizer's run-time only (a sanitized build).
extern "C" void __sanitizer_set_report_path(const char* path) __attribute__((weak));

namespace test_support {

// Looked up once: getpwnam answers in a buffer that every thread shares.
inline const passwd& Nobody() {
    static const passwd nobody = [] {
        const passwd* found = ::getpwnam("nobody");
        if (found == nullptr) throw std::runtime_error("no user nobody");
        return *found;
    }();
    return nobody;
}

// Why nobody cannot reach the file or folder: the first folder on its way that nobody
// may not pass, or the file itself when nobody may not run (a folder: enter) it; empty
// when nobody can. Tried as nobody, in a child process.
inline std::string WhyNobodyCannotReach(const std::string& path) {
    const std::filesystem::path whole = std::filesystem::absolute(path).lexically_normal();
    std::vector<std::string> way;
    std::filesystem::path part;
    for (const auto& name : whole) way.push_back((part /= name).string());
    std::vector<const char*> places;
    for (const std::string& place : way) places.push_back(place.c_str());
    const uid_t uid = Nobody().pw_uid;
    const gid_t gid = Nobody().pw_gid;
    const pid_t child = ::fork();
    if (child < 0) return "cannot look as nobody: " + std::string(std::strerror(errno));
    if (child == 0) {
        // Only system calls from here on: the test's other threads may hold any lock.
        if (::syscall(SYS_setgroups, 0, nullptr) != 0 || ::syscall(SYS_setresgid, gid, gid, gid) != 0 ||
            ::syscall(SYS_setresuid, uid, uid, uid) != 0)
            ::_exit(255);
        for (std::size_t i = 0; i < places.size() && i < 250; ++i) {
            if (::access(places[i], X_OK) != 0) ::_exit(static_cast<int>(i) + 1);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return "cannot look as nobody";
    if (WEXITSTATUS(status) == 0) return {};
    const std::string& place = way[static_cast<std::size_t>(WEXITSTATUS(status)) - 1];
    return place == way.back() && !std::filesystem::is_directory(place) ? "nobody may not run " + place
                                                                         : "nobody may not pass " + place;
}

// Under the sanitizers (scripts/sanitize), a program run as nobody writes its reports in
// the folder of nobody's that the sanitized run names, as it cannot write the run's own.
inline void NobodysSanitizerReports(platform::ProgramRun& run) {
    const char* folder = std::getenv("KOLVIRA_SANITIZER_REPORTS_OF_NOBODY");
    if (folder == nullptr || *folder == '\0') return;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char* options = std::getenv(name);
        if (options == nullptr) continue;
        std::string text = options;
        const std::size_t start = text.find("log_path=");
        if (start != 0 && (start == std::string::npos || text[start - 1] != ':')) continue;
        const std::size_t end = text.find(':', start);
        text.replace(start, end == std::string::npos ? std::string::npos : end - start,
                     "log_path=" + std::string(folder) + "/report");
        run.environment.emplace_back(name, text);
    }
}

// The same for this process, a child of the test about to become nobody itself.
inline void NobodysSanitizerReportsInThisProcess() {
    const char* folder = std::getenv("KOLVIRA_SANITIZER_REPORTS_OF_NOBODY");
    if (folder != nullptr && *folder != '\0' && __sanitizer_set_report_path != nullptr)
        __sanitizer_set_report_path((std::string(folder) + "/report").c_str());
}

// The run as nobody, whose program (a bare name from the PATH), working folder and the
// other files it goes on to run (reaches) nobody must reach. A test that cannot give
// nobody what it runs fails here, saying why, instead of meeting a refusal it did not
// test: the temporary folder (TMPDIR) must let others pass.
inline platform::ProgramRun AsNobody(platform::ProgramRun run, const std::vector<std::string>& reaches = {}) {
    const std::string program = platform::FindProgram(run.program);
    if (program.empty()) throw std::runtime_error("no program " + run.program + " to run as nobody");
    std::vector<std::string> needed = reaches;
    needed.push_back(program);
    if (!run.folder.empty()) needed.push_back(run.folder);
    for (const std::string& path : needed) {
        if (const std::string why = WhyNobodyCannotReach(path); !why.empty())
            throw std::runtime_error("cannot run " + run.program + " as nobody: " + why +
                                     " (what a test runs as nobody lies in the temporary folder, TMPDIR, which "
                                     "must let others pass)");
    }
    NobodysSanitizerReports(run);
    run.arguments.insert(run.arguments.begin(), {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", run.program});
    run.program = "setpriv";
    return run;
}

// Gives the file or folder to nobody.
inline void GiveToNobody(const std::string& path) {
    if (::lchown(path.c_str(), Nobody().pw_uid, Nobody().pw_gid) != 0)
        throw std::runtime_error("cannot give " + path + " to nobody");
}

// A copy of a program in a folder of nobody's, both nobody's: a file of that user's.
// The folder lies in parent, which nobody must be able to pass.
inline std::string NobodysCopy(const std::string& parent, const std::string& program, const std::string& name) {
    const std::string folder = parent + "/nobody";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    const std::string copy = folder + "/" + name;
    std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
    GiveToNobody(copy);
    GiveToNobody(folder);
    return copy;
}

}  // namespace test_support
