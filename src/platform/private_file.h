#pragma once
// Small files of this user alone (what the program remembers between starts), read and
// written whole: never through a symbolic link, never one another user owns or may
// write, and replaced in one step, so that a reader, or a crash, never meets half a file.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The file's bytes; none when it does not exist. Throws FileError when it is a link or
// no regular file, belongs to another user, others may write it, it is larger than the
// limit, or it cannot be read.
std::optional<std::string> ReadPrivateFile(const std::string& path, std::size_t limit);

// Writes a file beside the path, flushes it to the disk and renames it into place with
// the mode given; the folder's entry follows to the disk too. A write that fails (a
// full disk) leaves the file as it was. Throws FileError.
void ReplaceFile(const std::string& path, const std::string& data, mode_t mode);

}  // namespace platform
