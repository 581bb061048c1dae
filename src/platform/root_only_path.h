#pragma once
// Whether a file that root is about to run could have been put there by another user:
// the file, or a folder on its way (links followed, and each link's own folder on the
// way too), that belongs to a user other than root or that group or others can write,
// or a link on the way that belongs to a user other than root, who can replace it at
// any time. Root's folders with the sticky bit, as /tmp, pass: there only an entry's
// owner can replace it, and the entry is checked in turn.
#include <sys/stat.h>

#include <string>

#include "platform/path_walk.h"

namespace platform {

// The walk's rules for root (path_walk.h): only folders that root alone can change are
// passed, and only root's links followed.
PathRules RootOnlyRules();

// The first file, folder or link on the way that another user can change (or that
// cannot be looked at); empty when only root can change any of them. No link is
// followed by the kernel on the way, so its protected_symlinks setting changes nothing.
std::string PlaceAnotherUserCanChange(const std::string& path);

// Whether only root can change the file or folder itself (root's, and writable by
// group or others only when it is a folder with the sticky bit).
bool OnlyRootCanChange(const struct stat& state);

}  // namespace platform
