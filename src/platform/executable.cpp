/*
 * Finds the running program's file by reading the /proc/self/exe link, retrying with a doubled
 * buffer until the whole target fits, and cuts the folder out of that path.
 */
#include "platform/executable.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/exception.h"

namespace platform {

std::string ExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            throw FileError("Cannot read /proc/self/exe: " +
                            std::error_code(errno, std::generic_category()).message());
        // readlink truncates without saying so; only a result shorter than the buffer proves the
        // whole target fit.
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace platform
