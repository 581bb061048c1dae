#pragma once
// The running copies of pkolvira for a folder: processes whose program file has the
// program's name (letter case ignored, a replaced file included) and whose base folder
// (the first argument other than --headless, without its first two characters, else the
// program's folder) or program folder is that folder. Each is held by a handle from
// before anything about it is read, and kept only when it still runs after the reads:
// what was read is then its own, not that of a process that got its pid meanwhile. The
// copies are found as the program's start-up counts them (platform/held_processes.h).
#include <string>
#include <vector>

#include "platform/process_handle.h"

namespace restart {

struct FoundCopies {
    std::vector<platform::ProcessHandle> own;  // this user's copies
    std::vector<std::string> others;           // another user's: "pid N of user NAME (uid N)"
    // The first own copy's program file, working folder, arguments and program folder.
    std::string program;
    std::string workFolder;
    std::vector<std::string> arguments;
    std::string programFolder;
};

FoundCopies FindCopies(const std::string& programName, const std::string& folder);

// The folder's real path; empty when it cannot be resolved.
std::string RealFolder(const std::string& folder);

}  // namespace restart
