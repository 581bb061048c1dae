/*
 * Collects the processes that run a program of a given name. Each pid that FindProcesses reports
 * is opened as a handle before its program file and status are read. It is kept only when the
 * handle is held, the file name after the last slash matches, the effective user parses and the
 * process still runs. CountOwnProcesses narrows that list to this process's effective user.
 */
#include "platform/held_processes.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/proc_file.h"
#include "platform/process_list.h"
#include "platform/text.h"

namespace platform {
namespace {

// The effective user id from the status file's "Uid:" line (real, effective, saved,
// file system); -1 when it cannot be read.
long long EffectiveUser(const std::string& status) {
    const std::size_t at = status.find("\nUid:");
    if (at == std::string::npos) return -1;
    // Skips "\nUid:" (5 characters) and then the real uid: "Uid:\t1000\t1001\t1001\t1001" yields
    // 1001.
    const char* text = status.c_str() + at + 5;
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    if (end == text) return -1;
    text = end;
    const long long effective = std::strtoll(text, &end, 10);
    return end == text || effective < 0 ? -1 : effective;
}

}  // namespace

bool HeldProcess::Own() const { return user == ::geteuid(); }

std::vector<HeldProcess> HoldProcesses(std::string_view name) {
    std::vector<HeldProcess> held;
    for (const pid_t pid : FindProcesses(name)) {
        HeldProcess process;
        process.handle = ProcessHandle::Open(pid);
        if (!process.handle.Held()) continue;
        std::string program = ProgramFile(pid);
        const std::size_t slash = program.rfind('/');
        // A program path without a slash, such as an empty one, is skipped.
        if (slash == std::string::npos || !SameText(std::string_view(program).substr(slash + 1), name)) continue;
        const long long user = EffectiveUser(ReadProcFile("/proc/" + std::to_string(pid) + "/status"));
        if (user < 0 || !process.handle.Running()) continue;
        process.program = std::move(program);
        process.user = static_cast<uid_t>(user);
        held.push_back(std::move(process));
    }
    return held;
}

int CountOwnProcesses(std::string_view name) {
    const std::vector<HeldProcess> held = HoldProcesses(name);
    return static_cast<int>(std::count_if(held.begin(), held.end(), [](const HeldProcess& p) { return p.Own(); }));
}

}  // namespace platform
