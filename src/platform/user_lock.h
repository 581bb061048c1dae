#pragma once
// A lock that only this user can take, one for each name (such as a folder's real
// path): a file in a private folder of the user's (platform/private_folder.h), the
// user's state folder or else (when that or its file cannot be had, as on a disk that is
// full or read only) the user's run-time folder (XDG_RUNTIME_DIR; root's /run), and
// last one of the user's own in the temporary folder, made only in the user's own
// places and opened without following a link. No other user can open the file, so
// none can hold the lock up, and a root run with another user's HOME makes nothing in
// that user's home. The lock lasts while its descriptor is open, so a run that crashed leaves
// nothing held.
#include <chrono>
#include <string>

#include "platform/descriptor.h"

namespace platform {

class UserLock {
public:
    // Opens the lock for the name; Problem() says why when it cannot.
    explicit UserLock(const std::string& name);

    const std::string& Problem() const { return problem_; }
    // The lock's file, which another program of the user's can lock as well (flock);
    // "" when it cannot be opened.
    const std::string& Path() const { return path_; }
    // Takes the lock at once; false when another holder has it (or it cannot be opened).
    bool TryTake();
    // Waits at most limit for the lock.
    bool Take(std::chrono::milliseconds limit);

private:
    Descriptor file_;
    std::string path_;
    std::string problem_;
};

}  // namespace platform
