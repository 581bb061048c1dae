#pragma once
// The running processes of a program, found by its name, each held by a handle (a pidfd)
// from before anything about it is read and kept only when it still runs after the
// reads: what was read is then its own, not that of a process that got its pid
// meanwhile. A process's user is its effective one; a process of another user is never
// a copy of this user's, whatever this user (root) may do to it.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/process_handle.h"

namespace platform {

struct HeldProcess {
    ProcessHandle handle;
    std::string program;  // its program file; one replaced on disk without " (deleted)"
    uid_t user = 0;       // its effective user

    // A process of this process's own user.
    bool Own() const;
};

// The processes whose program file has the name (letter case ignored), this one among
// them when the name is its own. A process whose program file cannot be read (another
// user's, to a user other than root) is left out.
std::vector<HeldProcess> HoldProcesses(std::string_view name);

// How many of them are this user's.
int CountOwnProcesses(std::string_view name);

}  // namespace platform
