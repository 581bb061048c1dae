#pragma once
// A folder of this user alone, for work files that may hold secrets (copies of the
// configuration, database backups): mode 0700, owned by the effective user, never a
// symbolic link. Emptying it removes what lies inside without ever following a link
// out of it, and leaves the folder itself in place.
#include <string>

namespace platform {

// Creates the folder (its missing parents as ordinary folders) when it is not there.
// Throws FileError when the path is a symbolic link or no folder, belongs to another
// user, or cannot be made private.
void EnsurePrivateFolder(const std::string& path);

// Removes every entry below the folder; an entry that cannot be removed stays, and so
// do the folders above it. A missing folder is nothing to empty.
void EmptyFolder(const std::string& path);

// Empties the folder and removes it. A missing folder is nothing to remove.
void RemoveFolder(const std::string& path);

}  // namespace platform
