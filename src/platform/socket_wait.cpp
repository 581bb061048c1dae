#include "platform/socket_wait.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/proc_file.h"

namespace platform {
namespace {

// Copies from this process's memory through the kernel: the waiting thread's own
// arguments, which the kernel reads too, without a plain read that a sanitizer would
// take for a race with the thread.
bool CopyOwnMemory(std::uint64_t address, void* into, std::size_t size) {
    iovec local{into, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// The one descriptor of a poll or select, else -1.
int PolledDescriptor(std::uint64_t fds, std::uint64_t count) {
    pollfd polled{};
    if (count != 1 || !CopyOwnMemory(fds, &polled, sizeof polled)) return -1;
    return polled.fd;
}

int SelectedDescriptor(std::uint64_t width, std::uint64_t readable) {
    fd_set set;
    if (width == 0 || width > FD_SETSIZE || readable == 0 || !CopyOwnMemory(readable, &set, sizeof set)) return -1;
    int found = -1;
    for (int fd = 0; fd < static_cast<int>(width); ++fd) {
        if (!FD_ISSET(fd, &set)) continue;
        if (found >= 0) return -1;
        found = fd;
    }
    return found;
}

// The descriptor the thread is blocked on in a socket wait, or -1.
int WaitedDescriptor(pid_t thread) {
    std::istringstream line(ReadProcFile("/proc/self/task/" + std::to_string(thread) + "/syscall"));
    long number = -1;
    std::array<std::uint64_t, 3> argument{};
    if (!(line >> number >> std::hex >> argument[0] >> argument[1] >> argument[2])) return -1;
    switch (number) {
#ifdef SYS_poll
        case SYS_poll:
#endif
        case SYS_ppoll:
            return PolledDescriptor(argument[0], argument[1]);
#ifdef SYS_select
        case SYS_select:
#endif
        case SYS_pselect6:
            return SelectedDescriptor(argument[0], argument[1]);
#ifdef SYS_recv
        case SYS_recv:
#endif
#ifdef SYS_send
        case SYS_send:
#endif
#ifdef SYS_read
        case SYS_read:
#endif
#ifdef SYS_write
        case SYS_write:
#endif
        case SYS_recvfrom:
        case SYS_recvmsg:
        case SYS_sendto:
        case SYS_sendmsg:
        case SYS_connect:
            return argument[0] <= 0x7fffffff ? static_cast<int>(argument[0]) : -1;
        default:
            return -1;
    }
}

bool IsTcp(int fd) {
    int protocol = 0;
    socklen_t length = sizeof protocol;
    return getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) == 0 && protocol == IPPROTO_TCP;
}

bool SameFile(int one, int other) {
    struct stat a {};
    struct stat b {};
    return fstat(one, &a) == 0 && fstat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool CutSocketWaitedOnBy(pid_t thread) {
    const int fd = WaitedDescriptor(thread);
    if (fd < 0) return false;
    // Held by a descriptor of our own, the socket stays the one it is while it is checked.
    const int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0) return false;
    const bool cut = IsTcp(held) && WaitedDescriptor(thread) == fd && SameFile(held, fd) &&
                     shutdown(held, SHUT_RDWR) == 0;
    close(held);
    return cut;
}

}  // namespace platform
