/*
 * Implements WalkPath with two structures: a queue of names still to walk (rest), and a stack of
 * opened folders matched by the names taken to reach them (way). The folder stack always holds one
 * more entry than way, and that extra entry is "/". Each name is opened relative to the top
 * folder. A link puts its target's names at the front of the queue, and ".." pops the stack. The
 * caller's PathRules judge each folder and link. The result is a PathEnd carrying either the
 * reached entry with its folder descriptors, or the place and errno where the walk stopped.
 */
#include "platform/path_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

namespace platform {
namespace {

// This is the number of links one walk may follow. The next link stops the walk with ELOOP.
constexpr int kMostLinks = 40;

// Puts the path's names before those still to walk.
void AddNames(std::deque<std::string>& names, const std::string& path) {
    std::deque<std::string> added;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        // Empty names left by repeated or trailing slashes are dropped, so "a//b/" gives "a" and
        // "b".
        if (end > start) added.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // Inserting at the front means a link target is walked before the names after the link. For
    // example, rest [c] with target "x/y" becomes [x, y, c].
    names.insert(names.begin(), added.begin(), added.end());
}

// The folder reached, as walked from "/".
std::string Place(const std::vector<std::string>& way) {
    std::string text;
    for (const std::string& part : way) text += "/" + part;
    return text.empty() ? "/" : text;
}

std::string Joined(const std::vector<std::string>& way, const std::string& name) {
    // With an empty way this gives "/name" rather than "//name".
    return (way.empty() ? std::string() : Place(way)) + "/" + name;
}

struct Folder {
    Descriptor descriptor;
    struct stat state;
};

PathEnd Stopped(std::string place, bool last, int error, const struct stat* state = nullptr) {
    PathEnd end;
    end.place = std::move(place);
    end.last = last;
    end.error = error;
    if (state != nullptr) end.state = *state;
    return end;
}

}  // namespace

PathEnd WalkPath(const std::string& path, const PathRules& rules) {
    std::deque<std::string> rest;
    AddNames(rest, path);
    if (path.empty() || path[0] != '/') {
        char folder[4096];
        if (::getcwd(folder, sizeof folder) == nullptr) return Stopped(path, true, errno);
        // The working folder's names go in front of the relative path's own names.
        AddNames(rest, folder);
    }
    std::vector<std::string> way;
    std::vector<Folder> folders;
    folders.push_back({Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), {}});
    if (folders.back().descriptor.Get() < 0 || ::fstat(folders.back().descriptor.Get(), &folders.back().state) != 0)
        return Stopped("/", rest.empty(), errno);
    // "/" is judged like any other folder. It counts as the last name when the path holds no
    // names.
    if (!rules.passFolder(folders.back().state)) return Stopped("/", rest.empty(), 0, &folders.back().state);
    int links = 0;
    Descriptor linkFolder;
    std::string linkName;
    while (!rest.empty()) {
        const std::string name = rest.front();
        rest.pop_front();
        const bool last = rest.empty();
        if (name == ".") continue;
        if (name == "..") {
            // ".." at "/" stays at "/", and popping both stacks keeps them matched.
            if (!way.empty()) {
                way.pop_back();
                folders.pop_back();
            }
            continue;
        }
        const std::string place = Joined(way, name);
        const int at = folders.back().descriptor.Get();
        Descriptor next(::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        // The callback is used only for ENOENT. The name is then opened again, and if it is still
        // missing, the walk stops with that errno.
        if (next.Get() < 0 && errno == ENOENT && rules.makeMissing) {
            rules.makeMissing({at, folders.back().state, Place(way), name, last});
            next.Reset(::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        }
        struct stat state {};
        if (next.Get() < 0 || ::fstat(next.Get(), &state) != 0) return Stopped(place, last, errno);
        if (S_ISLNK(state.st_mode)) {
            if (!rules.followLink(state, last)) return Stopped(place, last, 0, &state);
            // The first link met as a last name is the path's own: those of its targets
            // come after it.
            if (last && linkName.empty()) {
                // The folder is duplicated because a ".." or an absolute target may pop or clear
                // the folder stack, while PathEnd needs this descriptor afterwards.
                linkFolder.Reset(::fcntl(at, F_DUPFD_CLOEXEC, 0));
                if (linkFolder.Get() < 0) return Stopped(place, last, errno, &state);
                linkName = name;
            }
            char target[4096];
            const ssize_t length = ::readlinkat(next.Get(), "", target, sizeof target);
            // An empty target, a target that may have been cut off by the buffer, or one link too
            // many each stop the walk. The walk reports ELOOP unless readlinkat itself failed.
            if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target || ++links > kMostLinks)
                return Stopped(place, last, length < 0 ? errno : ELOOP, &state);
            const std::string text(target, static_cast<std::size_t>(length));
            AddNames(rest, text);
            // An absolute target restarts from "/" and keeps only the root descriptor. Since
            // length > 0, text[0] exists.
            if (text[0] == '/') {
                way.clear();
                folders.resize(1);
            }
            continue;
        }
        // The last name is returned whatever its kind, and passFolder does not judge it.
        if (last) {
            PathEnd end = Stopped(place, true, 0, &state);
            end.reached = true;
            end.folder = std::move(folders.back().descriptor);
            end.name = name;
            end.entry = std::move(next);
            end.linkFolder = std::move(linkFolder);
            end.linkName = linkName;
            return end;
        }
        // Every name except the last must be a folder that the rules let through.
        if (!S_ISDIR(state.st_mode)) return Stopped(place, false, ENOTDIR, &state);
        if (!rules.passFolder(state)) return Stopped(place, false, 0, &state);
        way.push_back(name);
        folders.push_back({std::move(next), state});
    }
    // The path ended in a folder passed on the way ("/", ".", "..").
    PathEnd end = Stopped(Place(way), true, 0, &folders.back().state);
    end.reached = true;
    // A walk ending at "/" leaves folder and name empty. Otherwise they are the parent folder and
    // the last name in way.
    if (folders.size() > 1) {
        end.folder = std::move(folders[folders.size() - 2].descriptor);
        end.name = way.back();
    }
    return end;
}

}  // namespace platform
