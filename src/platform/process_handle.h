#pragma once
// A process held by a handle (a pidfd) rather than by its pid: once the process has
// ended, its handle says so and signals nothing, even when another process has got the
// same pid since.
#include <sys/types.h>

#include <chrono>

#include "platform/descriptor.h"

namespace platform {

class ProcessHandle {
public:
    // The process that has the pid now; an empty handle when there is none or it
    // cannot be held.
    static ProcessHandle Open(pid_t pid);

    bool Held() const { return handle_.Get() >= 0; }
    pid_t Pid() const { return pid_; }
    // Still runs: neither gone nor a zombie waiting to be collected.
    bool Running() const;
    // Sends the signal to this process only; false when it has ended or refuses it.
    bool Signal(int signal) const;
    // True once it has ended, at the latest after limit.
    bool WaitEnded(std::chrono::milliseconds limit) const;

private:
    pid_t pid_ = -1;
    Descriptor handle_;
};

}  // namespace platform
