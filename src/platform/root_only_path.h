#pragma once
// Whether a file that root is about to run could have been put there by another user:
// the file, or a folder on its way (links followed, and each link's own folder on the
// way too), that belongs to a user other than root or that group or others can write.
// Root's folders with the sticky bit, as /tmp, pass: there only an entry's owner can
// replace it, and the entry is checked in turn.
#include <string>

namespace platform {

// The first file or folder on the way that another user can change (or that cannot be
// looked at); empty when only root can change any of them.
std::string PlaceAnotherUserCanChange(const std::string& path);

}  // namespace platform
