/*
 * Makes, empties and removes private folders. EnsurePrivateFolder gives WalkPath three rules:
 * which folders may be passed, which links followed, and how a missing name is made. It then
 * checks the folder the walk ends at and narrows its mode. EmptyFolder and RemoveFolder delete
 * depth first through RemoveBelow.
 */
#include "platform/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/exception.h"
#include "platform/path_walk.h"
#include "platform/root_only_path.h"

namespace platform {
namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw FileError("The work folder " + path + " " + why);
}

// Errors are swallowed: one in listing ends this folder's listing, and an entry that cannot be
// removed, such as a folder still holding something, stays.
void RemoveBelow(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        // A link is removed as a link: its target is never looked into.
        if (entry->symlink_status(ignored).type() == std::filesystem::file_type::directory) {
            RemoveBelow(entry->path());
        }
        std::filesystem::remove(entry->path(), ignored);
    }
}

}  // namespace

void EnsurePrivateFolder(const std::string& path) {
    const uid_t user = ::geteuid();
    PathRules rules;
    rules.passFolder = [user](const struct stat& folder) {
        // When the effective user is root, ownership alone passes no folder; OnlyRootCanChange
        // decides.
        return (folder.st_uid == user && user != 0) || OnlyRootCanChange(folder);
    };
    rules.followLink = [user](const struct stat& link, bool last) {
        // Only links on the way are followed, never the last name, and only those of this user or
        // of root.
        return !last && (link.st_uid == user || link.st_uid == 0);
    };
    rules.makeMissing = [&](const MissingName& missing) {
        // Another user could move what is made in a folder of theirs, and put their own
        // in its place; in root's sticky folders (as /tmp) only the maker can.
        const struct stat& folder = missing.folderState;
        if (folder.st_uid != user && !(folder.st_uid == 0 && (folder.st_mode & S_ISVTX) != 0))
            Refuse(path, "cannot be made in " + missing.folderPlace + ", a folder of another user");
        // Parents are made 0755 and the last name 0700; EEXIST, as when the name appeared
        // meanwhile, is not an error.
        if (::mkdirat(missing.folder, missing.name.c_str(), missing.last ? 0700 : 0755) != 0 && errno != EEXIST)
            Refuse(path, std::string("cannot be created: ") + std::strerror(errno));
    };
    const PathEnd end = WalkPath(path, rules);
    if (!end.reached) {
        if (end.error != 0) Refuse(path, "cannot be reached: " + end.place + ": " + std::strerror(end.error));
        if (S_ISLNK(end.state.st_mode))
            Refuse(path, end.last ? "is a symbolic link" : "is reached through a link of another user: " + end.place);
        Refuse(path, "is reached through a folder that another user can change: " + end.place);
    }
    if (!S_ISDIR(end.state.st_mode)) Refuse(path, "is not a folder");
    if (end.state.st_uid != user) Refuse(path, "belongs to another user");
    // Any group or other bit narrows the mode through the parent's descriptor: 0755 becomes 0700,
    // while 0700 is left as it is.
    if ((end.state.st_mode & 077) != 0 &&
        (end.folder.Get() < 0 || ::fchmodat(end.folder.Get(), end.name.c_str(), 0700, 0) != 0)) {
        Refuse(path, std::string("cannot be made private: ") + std::strerror(errno));
    }
}

void EmptyFolder(const std::string& path) {
    std::error_code error;
    // A link named as the folder is left alone, so its target is never emptied.
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::directory) return;
    RemoveBelow(path);
}

void RemoveFolder(const std::string& path) {
    EmptyFolder(path);
    ::rmdir(path.c_str());
}

}  // namespace platform
