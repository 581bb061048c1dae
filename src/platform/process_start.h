#pragma once
// Starting other programs without a shell: the program and its arguments go to exec
// as they are, so no text is ever interpreted by a command interpreter. Every child
// runs in a session of its own (a terminal's signals do not reach it), with default
// signal handling, umask 022 (it never creates world-writable files), descriptors 0 to
// 2 only (stdin from /dev/null, stdout and stderr to /dev/null or appended to an
// output file) and the caller's environment with the given settings added.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct ProgramRun {
    std::string program;                 // a path, or a bare name looked up on PATH
    std::vector<std::string> arguments;  // what follows the program's own name
    std::string folder;                  // working folder; empty keeps the caller's
    std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
    std::string outputFile;              // stdout and stderr appended here (created 0644)
};

// The full path of an executable regular file: a name with "/" as it is, a bare name
// from the PATH folders. Empty when there is none.
std::string FindProgram(std::string_view name);

// The same on the given folders (PATH's form), as a shell working in the folder from
// looks the name up there: an empty or relative folder of them is taken from from.
std::string FindProgramOn(std::string_view name, std::string_view folders, const std::string& from);

struct StartResult {
    pid_t pid = -1;
    int error = 0;  // errno of the failure: no such program, not executable, bad folder...
    bool Started() const { return error == 0; }
};

// Starts the program and returns once it runs (or failed to), without waiting for it.
// It is detached: it outlives this process, and nothing has to reap it.
StartResult StartDetached(const ProgramRun& run);

// Starts, as StartDetached, the program that run.program names in the open folder (a
// descriptor, O_PATH will do), with that folder as its working folder: the name is looked
// up there, not along a path that may lead elsewhere by now. Its own name (argv[0]) is
// "./" and that name; run.folder is not used.
StartResult StartDetachedIn(int folder, const ProgramRun& run);

// Starts the program as a child of this process and returns once it runs (or failed
// to), without waiting for it. Until the caller collects it (waitpid), its pid stays
// its own even after it ended, so no later process can be taken for it; one left
// uncollected when this process ends is adopted and collected by init.
StartResult StartChild(const ProgramRun& run);

struct RunResult {
    enum class Outcome { NotStarted, Exited, Signalled, TimedOut };
    Outcome outcome = Outcome::NotStarted;
    pid_t pid = -1;
    int exitCode = 0;  // Exited: the exit status; Signalled: the signal number
    int error = 0;     // NotStarted: errno of the failure
    bool Succeeded() const { return outcome == Outcome::Exited && exitCode == 0; }
};

// Runs the program and waits at most limit for it. A program still running then is
// killed together with its process group (TimedOut); it is always reaped.
RunResult RunAndWait(const ProgramRun& run, std::chrono::milliseconds limit);

}  // namespace platform
