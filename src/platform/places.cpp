/*
 * Resolves the program's named places (files, folders and program names) from one table. Each
 * Place has an environment variable that overrides a standard value computed by a function, but
 * only when the variable is set and non-empty. Where looks places up in the table. ProcessName
 * maps Windows program names through the same table. The temporary, work and update folders are
 * derived from these places. Program arguments are stored behind a mutex for BaseFolder to read.
 */
#include "platform/places.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/executable.h"
#include "platform/text.h"

namespace platform {
namespace {

struct Entry {
    Place place;
    const char* setting;
    std::string (*standard)();
    // ProcessName uses this field to recognise a program that is named by its Windows file name.
    const char* windowsName = nullptr;  // for the programs of the Windows installation
};

std::string LogFolder() { return ExecutableFolder() + "Log/Pelorin"; }

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one are treated alike, and both give the standard value.
    return value != nullptr ? value : "";
}

std::string TemporaryFolder() {
    const std::string tmpdir = Setting("TMPDIR");
    return tmpdir.empty() ? "/tmp" : tmpdir;
}

// The effective user's home of the user database.
std::string UsersHome() {
    const passwd* user = ::getpwuid(::geteuid());
    // Gives empty when the user database has no entry for the effective user.
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

bool AnotherUsersFolder(const std::string& folder) {
    struct stat state {};
    // A folder that cannot be read by stat does not count as another user's.
    return ::stat(folder.c_str(), &state) == 0 && state.st_uid != ::geteuid();
}

std::string StateFolder() {
    const std::string home = Setting("HOME");
    // A HOME of another user's came with that user's environment (sudo -E, su -m): the
    // run keeps its own state in its own home, and takes that user's XDG_STATE_HOME no
    // more than that HOME.
    if (!home.empty() && AnotherUsersFolder(home)) return UsersHome() + "/.local/state/kolvira";
    const std::string state = Setting("XDG_STATE_HOME");
    // For example, HOME=/home/a with no XDG_STATE_HOME gives "/home/a/.local/state/kolvira", while
    // XDG_STATE_HOME=/s gives "/s/kolvira".
    return (state.empty() ? (home.empty() ? UsersHome() : home) + "/.local/state" : state) + "/kolvira";
}

const Entry kTable[] = {
    {Place::ConfigFallback, "KOLVIRA_CONFIG_FALLBACK", [] { return std::string("/etc/kolvira/confQV.json"); }},
    {Place::DbxFolder, "KOLVIRA_DBX_FOLDER", [] { return std::string("/etc/kolvira/dbexpress"); }},
    {Place::TempFolder, "KOLVIRA_TEMP", TemporaryFolder},
    {Place::LogFolder, "KOLVIRA_LOG_FOLDER", LogFolder},
    {Place::RestartScript, "KOLVIRA_RESTART_SCRIPT", [] { return std::string("Sinhro.sh"); }, "Sinhro.bat"},
    {Place::SevenZip, "KOLVIRA_7ZA", [] { return std::string("7za"); }, "7za.exe"},
    {Place::Swapper, "KOLVIRA_SWAPPER", [] { return std::string("swapper"); }, "swapper.exe"},
    {Place::PosExecutable, "KOLVIRA_POS_EXE", [] { return std::string("Pelorin"); }, "Pelorin.exe"},
    {Place::OwnExecutable, "KOLVIRA_OWN_EXE", [] { return std::string("pkolvira"); }, "pKolvira.exe"},
    {Place::Nbackup, "KOLVIRA_NBACKUP", [] { return std::string("/usr/bin/nbackup"); }},
    {Place::Gbak, "KOLVIRA_GBAK", [] { return std::string("/usr/bin/gbak"); }},
    {Place::FirebirdClient, "KOLVIRA_FBCLIENT", [] { return std::string("libfbclient.so.2"); }},
    {Place::RabbitWrap, "KOLVIRA_RABBITWRAP", [] { return std::string("librabbitwrap.so"); }},
    {Place::IbeScript, "KOLVIRA_IBESCRIPT", [] { return std::string("libibescript.so"); }},
    {Place::StateFolder, "KOLVIRA_STATE", StateFolder},
    {Place::LingerFolder, "KOLVIRA_LINGER_FOLDER", [] { return std::string("/var/lib/systemd/linger"); }},
    {Place::AtdPidFile, "KOLVIRA_ATD_PID", [] { return std::string("/run/atd.pid"); }},
};

// One per user: each keeps its own private folder (another user's would be refused).
std::string InTemporaryFolder(const std::string& name) {
    std::string folder = Where(Place::TempFolder);
    if (folder.empty() || folder.back() != '/') folder += '/';
    // For example, a temporary folder "/tmp", the name "DrelmoTemp-" and effective user 1000 give
    // "/tmp/DrelmoTemp-1000".
    return folder + name + std::to_string(::geteuid());
}

std::mutex argumentsMutex;
std::vector<std::string> programArguments;

}  // namespace

std::string Where(Place place) {
    for (const Entry& entry : kTable) {
        if (entry.place != place) continue;
        const std::string setting = Setting(entry.setting);
        return setting.empty() ? entry.standard() : setting;
    }
    // A Place that is not in the table gives an empty string.
    return {};
}

std::string ProcessName(std::string_view programName) {
    for (const Entry& entry : kTable) {
        if (entry.windowsName == nullptr || !SameText(entry.windowsName, programName)) continue;
        const std::string program = Where(entry.place);
        // When there is no slash, rfind gives npos and npos + 1 wraps to 0, so the whole value is
        // kept. For example, "/opt/x/Pelorin" and "Pelorin" both give "Pelorin".
        return program.substr(program.rfind('/') + 1);
    }
    constexpr std::string_view kExe = ".exe";
    // ".exe" is dropped only when SameText matches the ending and something remains before it. So
    // "Tool.exe" gives "Tool", while ".exe" is kept as it is.
    if (programName.size() > kExe.size() && SameText(programName.substr(programName.size() - kExe.size()), kExe))
        programName.remove_suffix(kExe.size());
    return std::string(programName);
}

std::string WorkFolder() { return InTemporaryFolder("DrelmoTemp-"); }

std::string UpdateFolder() { return Where(Place::StateFolder) + "/DrelmoUpdate"; }

void SetProgramArguments(std::vector<std::string> arguments) {
    const std::lock_guard<std::mutex> lock(argumentsMutex);
    programArguments = std::move(arguments);
}

std::string BaseFolder() {
    {
        const std::lock_guard<std::mutex> lock(argumentsMutex);
        // The first argument's first two characters are skipped, so "XY/srv" gives "/srv" and an
        // argument of two characters or fewer gives an empty folder. The lock is released before
        // ExecutableFolder is called when there is no usable argument.
        if (!programArguments.empty() && !programArguments.front().empty())
            return programArguments.front().size() > 2 ? programArguments.front().substr(2) : std::string();
    }
    return ExecutableFolder();
}

}  // namespace platform
