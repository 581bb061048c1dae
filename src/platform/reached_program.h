#pragma once
// A program file about to be started, reached once and started from what was reached, so
// that the file judged is the file that runs, whatever changes on its path meanwhile. Its
// path is walked one name at a time (path_walk.h), no link followed by the kernel; run as
// root, only through folders and links that root alone can change (root_only_path.h),
// and only a file that root alone can change may start. It starts from the folder that
// its path's last name lies in, by that name, as from its own folder.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/path_walk.h"
#include "platform/process_start.h"

namespace platform {

class ReachedProgram {
public:
    enum class Finding {
        Startable,    // a regular file, reached by the rules
        Missing,      // nothing there, or no regular file
        Refused,      // run as root: another user can change it or a place on its way
        Unreachable,  // the walk failed (Error)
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
    // Startable: starts it with the arguments as StartDetachedIn does.
    StartResult StartDetached(const std::vector<std::string>& arguments = {}) const;

private:
    PathEnd end_;
    Finding finding_;
};

}  // namespace platform
