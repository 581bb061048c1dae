#pragma once
// A folder of this user alone, for work files that may hold secrets (copies of the
// configuration, database backups) and for the user's state: mode 0700, owned by the
// effective user, never a symbolic link. It is reached from "/" one name at a time
// (platform/path_walk.h), through folders of this user's or of root's that no other user
// can change (root's sticky folders, as /tmp, pass) and through links of this user's or
// root's alone; a missing folder is made only in a folder of this user's or in a sticky
// one of root's. So a run that kept another user's places (sudo -E) makes nothing there
// and follows no link of that user's. Emptying it removes what lies inside without ever
// following a link out of it, and leaves the folder itself in place.
#include <string>

namespace platform {

// Creates the folder (its missing parents as ordinary folders) when it is not there.
// Throws FileError when the path is a symbolic link or no folder, belongs to another
// user, cannot be made private, or is reached or would be made otherwise than above.
void EnsurePrivateFolder(const std::string& path);

// Removes every entry below the folder; an entry that cannot be removed stays, and so
// do the folders above it. A missing folder is nothing to empty.
void EmptyFolder(const std::string& path);

// Empties the folder and removes it. A missing folder is nothing to remove.
void RemoveFolder(const std::string& path);

}  // namespace platform
