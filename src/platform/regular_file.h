#pragma once
// Reading the start of a file that should be a regular one, as a script about to be
// started: nothing waits on a FIFO or a device put in its place.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The first bytes, at most limit of them, of the file that entry holds (a descriptor,
// O_PATH will do: the very file it was opened on is read, whatever its path leads to by
// now); none when it is no regular file or cannot be read.
std::optional<std::string> ReadRegularFile(int entry, std::size_t limit);

}  // namespace platform
