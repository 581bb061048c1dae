#pragma once
// The TCP connection a thread of this process is blocked on, found through what the
// kernel says the thread waits in (/proc/self/task/<id>/syscall): a poll or select over
// one descriptor, or a read, write or connect on it.
#include <sys/types.h>

namespace platform {

// Shuts the connection down both ways when the thread is blocked on a TCP socket now,
// so that its wait ends with an error; false, touching nothing, when it is not (it runs,
// or waits on something else). The socket shut down is the one the thread waits on,
// checked again after the descriptor was held, so a number reused meanwhile by another
// thread's socket is never touched.
bool CutSocketWaitedOnBy(pid_t thread);

}  // namespace platform
