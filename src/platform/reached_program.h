#pragma once
// A program file about to be started. Run as root, it is reached once and started from
// what was reached, so that the file judged is the file that runs, whatever another user
// changes on its path meanwhile: its path is walked one name at a time (path_walk.h),
// only through folders and links that root alone can change (root_only_path.h), no link
// followed by the kernel, so its fs.protected_symlinks setting changes nothing; only a
// file that root alone can change may start, and it starts from the folder that its
// path's last name lies in, by that name, as from its own folder. Only root can change
// anything on that way, so the kernel meets the same file there. Run as another user, it
// is looked up and started by its path, the kernel's guards holding as for any program
// of that user.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/path_walk.h"
#include "platform/process_start.h"

namespace platform {

class ReachedProgram {
public:
    enum class Finding {
        Startable,    // a regular file, reached by the rules
        Missing,      // nothing there, or no regular file
        Refused,      // run as root: another user can change it or a place on its way
        Unreachable,  // run as root: the walk failed (Error)
    };

    explicit ReachedProgram(const std::string& path);

    Finding Found() const { return finding_; }
    // Refused: the first file, folder or link on the way that another user can change.
    const std::string& Place() const { return end_.place; }
    // Unreachable: errno of the walk.
    int Error() const { return end_.error; }
    // Startable: whether this user may run it.
    bool Executable() const;
    // Startable: its first bytes, at most limit of them, read from the file reached.
    std::optional<std::string> Beginning(std::size_t limit) const;
    // Startable: starts it without waiting (process_start.h), in the folder its path's
    // last name lies in.
    StartResult StartDetached() const;

private:
    std::string path_;
    bool root_;
    PathEnd end_;  // run as another user: only reached, entry and state
    Finding finding_;
};

}  // namespace platform
