#pragma once
// The running processes by the base name of their executable, and ending them.
//
// A process's name is the last part of /proc/<pid>/exe (without the " (deleted)" that
// an executable replaced on disk gets). When that link cannot be read, as for a
// process of another user, the last part of its first command-line argument stands in.
// /proc/<pid>/comm is not used: it is cut to 15 characters and would confuse long
// names. Kernel threads and zombies have neither and are left out. Names match with
// only the ASCII letters folded, as on Windows, where the extension was part of it.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProcessEntry {
    pid_t pid = 0;
    std::string name;
};

// The program file that the process runs, without the " (deleted)" of one replaced on
// disk; "" when it cannot be read.
std::string ProgramFile(pid_t pid);

// Ascending process ids; this process included.
std::vector<ProcessEntry> ListProcesses();
std::vector<pid_t> FindProcesses(std::string_view name);

// The processes (of those this one may look into) that run a program from the folder
// or below it, or work there; this process included.
std::vector<ProcessEntry> ProcessesIn(const std::string& folder);
bool AnyProcessIn(const std::string& folder);

// Asks the process to end (SIGTERM) and, when it still runs after grace, kills it
// (SIGKILL). True when it has ended; false when it cannot be signalled or outlives both.
bool EndProcess(pid_t pid, std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
// Ends the first matching process other than this one; false when there is none.
bool EndProcessByName(std::string_view name, std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

}  // namespace platform
