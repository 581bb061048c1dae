/*
 * Reads at most limit bytes from a regular file held by a descriptor, opening it again through
 * /proc/self/fd so that an O_PATH descriptor can be read.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor.h"

namespace platform {

std::optional<std::string> ReadRegularFile(int entry, std::size_t limit) {
    struct stat info {};
    // The type is checked on the held descriptor before any open, so a FIFO or device in the
    // file's place is refused.
    if (::fstat(entry, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // Opened anew through the descriptor itself, never by a path.
    const Descriptor fd(
        ::open(("/proc/self/fd/" + std::to_string(entry)).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) return std::nullopt;
    std::string data(limit, '\0');
    std::size_t read = 0;
    while (read < limit) {
        const ssize_t n = ::read(fd.Get(), data.data() + read, limit - read);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        read += static_cast<std::size_t>(n);
    }
    // A 10-byte file with limit 64 yields 10 bytes.
    data.resize(read);
    return data;
}

}  // namespace platform
