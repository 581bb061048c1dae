#include "platform/process_handle.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

ProcessHandle ProcessHandle::Open(pid_t pid) {
    ProcessHandle process;
    if (pid <= 0) return process;
    // glibc's own wrappers are not usable from C++ here (their header lacks C linkage).
    process.handle_.Reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (process.Held()) process.pid_ = pid;
    return process;
}

bool ProcessHandle::Running() const { return Held() && !WaitEnded(std::chrono::milliseconds(0)); }

bool ProcessHandle::Signal(int signal) const {
    return Running() && ::syscall(SYS_pidfd_send_signal, handle_.Get(), signal, nullptr, 0) == 0;
}

bool ProcessHandle::WaitEnded(std::chrono::milliseconds limit) const {
    if (!Held()) return true;
    // The handle becomes readable when the process ends (a zombie included).
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        pollfd watch{handle_.Get(), POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int ready = ::poll(&watch, 1, static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;
        if (ready == 0 && left.count() <= 0) return false;
    }
}

}  // namespace platform
