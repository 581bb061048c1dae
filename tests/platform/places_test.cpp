/*
 * Checks how Where and related functions turn each Place into a path. A KOLVIRA_* environment
 * variable, when non-empty, replaces the built-in default, and an empty one counts as unset. Each
 * EnvSetting sets or clears one variable until its scope ends, so nested blocks try several values
 * in turn on the same variable. Further tests cover Windows program names mapped to process names,
 * the per-user work folder, the state and update folders built from KOLVIRA_STATE, XDG_STATE_HOME
 * and HOME, the scheduler probe paths, and the base folder taken from the first program argument.
 */
#include "platform/places.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/env_setting.h"
#include "support/temp_folder.h"
#include "platform/executable.h"

using platform::Place;
using platform::Where;
using test_support::EnvSetting;

namespace {

// One place, the variable that moves it, and the path Where gives while that variable is unset or
// empty.
struct Entry {
    Place place;
    const char* setting;
    std::string standard;
};

// Built on each call because the log folder default depends on ExecutableFolder(), which ends in
// '/', so appending gives a path inside that folder.
std::vector<Entry> Table() {
    return {
        {Place::ConfigFallback, "KOLVIRA_CONFIG_FALLBACK", "/etc/kolvira/confQV.json"},
        {Place::DbxFolder, "KOLVIRA_DBX_FOLDER", "/etc/kolvira/dbexpress"},
        {Place::TempFolder, "KOLVIRA_TEMP", "/tmp"},
        {Place::LogFolder, "KOLVIRA_LOG_FOLDER", platform::ExecutableFolder() + "Log/Pelorin"},
        {Place::RestartScript, "KOLVIRA_RESTART_SCRIPT", "Sinhro.sh"},
        {Place::SevenZip, "KOLVIRA_7ZA", "7za"},
        {Place::Swapper, "KOLVIRA_SWAPPER", "swapper"},
        {Place::PosExecutable, "KOLVIRA_POS_EXE", "Pelorin"},
        {Place::OwnExecutable, "KOLVIRA_OWN_EXE", "pkolvira"},
        {Place::Nbackup, "KOLVIRA_NBACKUP", "/usr/bin/nbackup"},
        {Place::Gbak, "KOLVIRA_GBAK", "/usr/bin/gbak"},
        {Place::FirebirdClient, "KOLVIRA_FBCLIENT", "libfbclient.so.2"},
        {Place::RabbitWrap, "KOLVIRA_RABBITWRAP", "librabbitwrap.so"},
        {Place::IbeScript, "KOLVIRA_IBESCRIPT", "libibescript.so"},
    };
}

TEST(Places, DefaultsAndSettings) {
    // TMPDIR is cleared for the whole test so the temporary folder default stays /tmp whatever the
    // caller's environment holds.
    const EnvSetting tmpdir("TMPDIR", nullptr);
    for (const Entry& entry : Table()) {
        {
            // Each inner block's EnvSetting ends at its closing brace, so the unset, empty and
            // moved cases run one after another on the same variable.
            const EnvSetting unset(entry.setting, nullptr);
            EXPECT_EQ(Where(entry.place), entry.standard) << entry.setting;
        }
        {
            const EnvSetting empty(entry.setting, "");
            EXPECT_EQ(Where(entry.place), entry.standard) << entry.setting;
        }
        // A non-empty value comes back unchanged; Where does not check that the path exists.
        const EnvSetting moved(entry.setting, "/elsewhere/x");
        EXPECT_EQ(Where(entry.place), "/elsewhere/x") << entry.setting;
    }
}

TEST(Places, ProcessNamesOfWindowsPrograms) {
    struct Case {
        const char* windowsName;
        const char* setting;  // KOLVIRA_POS_EXE
        const char* processName;
    } cases[] = {
        {"Pelorin.exe", nullptr, "Pelorin"},
        {"PELORIN.EXE", nullptr, "Pelorin"},
        {"Pelorin.exe", "/opt/kasa/kasa-bin", "kasa-bin"},
        {"pKolvira.exe", nullptr, "pkolvira"},
        {"swapper.exe", nullptr, "swapper"},
        {"7za.exe", nullptr, "7za"},
        {"Sinhro.bat", nullptr, "Sinhro.sh"},
        {"Drugi.EXE", nullptr, "Drugi"},
        {"program", nullptr, "program"},
        {"Pelorin", nullptr, "Pelorin"},
        {".exe", nullptr, ".exe"},
        {"spisak.exe.txt", nullptr, "spisak.exe.txt"},
    };
    // The settings of the other mapped programs are cleared so their defaults apply; only
    // KOLVIRA_POS_EXE changes between cases.
    const EnvSetting own("KOLVIRA_OWN_EXE", nullptr), swapper("KOLVIRA_SWAPPER", nullptr),
        sevenZip("KOLVIRA_7ZA", nullptr), restart("KOLVIRA_RESTART_SCRIPT", nullptr);
    for (const auto& c : cases) {
        // A nullptr setting clears the variable, so those cases see the default Pelorin.
        const EnvSetting pos("KOLVIRA_POS_EXE", c.setting);
        EXPECT_EQ(platform::ProcessName(c.windowsName), c.processName) << c.windowsName;
    }
}

TEST(Places, WorkFoldersLieInTheTemporaryFolderOnePerUser) {
    struct Case {
        const char* kolviraTemp;
        const char* tmpdir;
        // KOLVIRA_TEMP wins over TMPDIR, and one slash always separates folder and name. /srv/t
        // gives /srv/t/, and /var/tmp/t/ keeps its single slash.
        const char* folder;
    } cases[] = {
        {nullptr, nullptr, "/tmp/"},
        {nullptr, "/var/tmp/t/", "/var/tmp/t/"},
        {"/srv/t", "/var/tmp/t", "/srv/t/"},
    };
    // The folder ends in the effective user id, for example /tmp/DrelmoTemp-1000 for uid 1000, so
    // each user gets a folder of its own.
    const std::string user = std::to_string(::geteuid());
    for (const auto& c : cases) {
        const EnvSetting temp("KOLVIRA_TEMP", c.kolviraTemp);
        const EnvSetting tmpdir("TMPDIR", c.tmpdir);
        EXPECT_EQ(platform::WorkFolder(), c.folder + std::string("DrelmoTemp-") + user);
    }
}

// A scheduled update's copy waits for its hour where a reboot keeps it: in the user's
// state folder, never in the temporary folder that Debian empties at boot.
TEST(Places, AScheduledUpdateIsStagedInTheUsersStateFolder) {
    // A set KOLVIRA_STATE is the state folder itself. Otherwise a non-empty XDG_STATE_HOME, or
    // else HOME/.local/state, gets a kolvira subfolder. DrelmoUpdate is appended in every case.
    struct Case {
        const char* kolviraState;
        const char* xdgStateHome;
        const char* home;
        const char* folder;
    } cases[] = {
        {nullptr, nullptr, "/home/prodavnica", "/home/prodavnica/.local/state/kolvira/DrelmoUpdate"},
        {nullptr, "", "/home/prodavnica", "/home/prodavnica/.local/state/kolvira/DrelmoUpdate"},
        {nullptr, "/var/lib/prodavnica/stanje", "/home/prodavnica", "/var/lib/prodavnica/stanje/kolvira/DrelmoUpdate"},
        {"/srv/kolvira", "/var/lib/prodavnica/stanje", "/home/prodavnica", "/srv/kolvira/DrelmoUpdate"},
    };
    // The temporary folder is pinned to /tmp/t, so a result derived from it would fail the
    // expectations.
    const EnvSetting temp("KOLVIRA_TEMP", "/tmp/t"), tmpdir("TMPDIR", "/tmp/t");
    for (const auto& c : cases) {
        const EnvSetting state("KOLVIRA_STATE", c.kolviraState), xdg("XDG_STATE_HOME", c.xdgStateHome), home("HOME", c.home);
        EXPECT_EQ(platform::UpdateFolder(), c.folder) << c.folder;
    }
    // Without HOME, the user's home folder of the user database.
    const EnvSetting state("KOLVIRA_STATE", nullptr), xdg("XDG_STATE_HOME", nullptr), home("HOME", nullptr);
    // The home in the user database differs between machines, so only the suffix and the absence
    // of /tmp are checked.
    EXPECT_TRUE(platform::UpdateFolder().ends_with("/.local/state/kolvira/DrelmoUpdate")) << platform::UpdateFolder();
    EXPECT_FALSE(platform::UpdateFolder().starts_with("/tmp")) << platform::UpdateFolder();
}

// A run that kept another user's environment (sudo -E, su -m) keeps its state in its own
// home from the user database: that user's HOME and XDG_STATE_HOME name that user's
// places. Its own HOME counts as before, and so does a KOLVIRA_STATE set for the run (a
// private folder is made there only in the run's own places).
TEST(Places, ARunWithAnotherUsersHomeKeepsItsStateInItsOwnHome) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a home to another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const passwd* self = ::getpwuid(::geteuid());
    ASSERT_NE(self, nullptr);
    // The expected home whenever HOME names another user's folder: the one recorded for the
    // effective user.
    const std::string ownHome = self->pw_dir;
    test_support::TempFolder another, own;
    // After this, another belongs to nobody and stands in as a foreign home, while own stays the
    // running user's.
    ASSERT_EQ(::chown(another.Path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const std::string anotherState = another.File(".local/state");
    const std::string anotherKolvira = another.File("kolvira");
    const std::string ownState = own.File("stanje");
    // folder is a std::string because several expectations are built by concatenation. The const
    // char* members point into strings that outlive the loop.
    struct Case {
        const char* kolviraState;
        const char* xdgStateHome;
        const char* home;
        std::string folder;
    } cases[] = {
        {nullptr, nullptr, another.Path().c_str(), ownHome + "/.local/state/kolvira"},
        {nullptr, anotherState.c_str(), another.Path().c_str(), ownHome + "/.local/state/kolvira"},
        {nullptr, nullptr, own.Path().c_str(), own.File(".local/state/kolvira")},
        {nullptr, ownState.c_str(), own.Path().c_str(), ownState + "/kolvira"},
        {nullptr, nullptr, nullptr, ownHome + "/.local/state/kolvira"},
        {anotherKolvira.c_str(), anotherState.c_str(), another.Path().c_str(), anotherKolvira},
    };
    for (const auto& c : cases) {
        const EnvSetting state("KOLVIRA_STATE", c.kolviraState), xdg("XDG_STATE_HOME", c.xdgStateHome), home("HOME", c.home);
        // Unlike UpdateFolder, the state folder has no DrelmoUpdate suffix.
        EXPECT_EQ(Where(Place::StateFolder), c.folder)
            << (c.home != nullptr ? c.home : "(no HOME)") << " " << (c.xdgStateHome != nullptr ? c.xdgStateHome : "");
    }
}

// Unlike the Table() entries, these two probes are checked only unset and moved, not with an empty
// setting.
TEST(Places, TheSchedulerProbesCanBeMoved) {
    const Entry probes[] = {
        {Place::LingerFolder, "KOLVIRA_LINGER_FOLDER", "/var/lib/systemd/linger"},
        {Place::AtdPidFile, "KOLVIRA_ATD_PID", "/run/atd.pid"},
    };
    for (const Entry& entry : probes) {
        {
            const EnvSetting unset(entry.setting, nullptr);
            EXPECT_EQ(Where(entry.place), entry.standard) << entry.setting;
        }
        const EnvSetting moved(entry.setting, "/elsewhere/x");
        EXPECT_EQ(Where(entry.place), "/elsewhere/x") << entry.setting;
    }
}

// The first argument minus its first two characters names the base folder: --/opt/shop and
// xx/opt/shop both give /opt/shop, while -- and - give an empty base. With no argument or an empty
// one, the executable folder is used. Later arguments are ignored.
TEST(Places, BaseFolderFromTheFirstArgument) {
    struct Case {
        std::vector<std::string> arguments;
        std::string base;
    } cases[] = {
        {{}, platform::ExecutableFolder()},
        {{""}, platform::ExecutableFolder()},
        {{"--/opt/shop", "other"}, "/opt/shop"},
        {{"xx/opt/shop"}, "/opt/shop"},
        {{"--"}, ""},
        {{"-"}, ""},
    };
    for (const auto& c : cases) {
        platform::SetProgramArguments(c.arguments);
        EXPECT_EQ(platform::BaseFolder(), c.base) << (c.arguments.empty() ? "(none)" : c.arguments[0]);
    }
    // Program arguments are process-wide state, so they are reset to keep later tests on the
    // executable folder.
    platform::SetProgramArguments({});
}

}  // namespace
