/*
 * Calls write until every byte is out, retrying an interrupted call and going on after a short
 * one.
 */
#include "platform/write_fully.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

bool WriteFully(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        // A zero or failed write ends the loop as a failure.
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace platform
