#pragma once
// Reading the start of a file that should be a regular one, as a script about to be
// started: nothing waits on a FIFO or a device put in its place.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The file's first bytes, at most limit of them; none when it is no regular file or
// cannot be read.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit);

}  // namespace platform
