#include "platform/file_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/exception.h"
#include "platform/file_mask.h"
#include "platform/write_fully.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// No link is followed at the open; a FIFO in place of a file does not block it.
constexpr int kFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

[[noreturn]] void Fail(const fs::path& path, const std::string& why) {
    throw FileError("Cannot copy " + path.string() + ": " + why);
}

// The file that a symbolic link names, all links on the way resolved, when it is a file
// inside the folder (given in its canonical form).
std::optional<fs::path> FileInside(const fs::path& link, const fs::path& folder) {
    std::error_code error;
    const fs::path target = fs::canonical(link, error);
    if (error || !fs::is_regular_file(fs::symlink_status(target, error))) return std::nullopt;
    const auto rest = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    if (rest.first != folder.end() || rest.second == target.end()) return std::nullopt;
    return target;
}

// Opens the file at a path below the opened folder, one name at a time, so that a name
// that has become a link since the path was resolved fails the open (ELOOP, ENOTDIR).
int OpenBelow(int folder, const fs::path& relative) {
    Descriptor current(::openat(folder, ".", kFolderFlags));
    for (auto part = relative.begin(); current.Get() >= 0 && std::next(part) != relative.end(); ++part) {
        const int next = ::openat(current.Get(), part->c_str(), kFolderFlags);
        const int error = errno;
        current.Reset(next);
        errno = error;
    }
    if (current.Get() < 0) return -1;
    return ::openat(current.Get(), relative.filename().c_str(), kFileFlags);
}

// A link at the destination is replaced, never written through.
void DropLink(const fs::path& target, std::error_code& error) {
    if (fs::is_symlink(fs::symlink_status(target, error))) fs::remove(target, error);
}

bool WriteAll(int in, int out) {
    char buffer[65536];
    for (;;) {
        const ssize_t read = ::read(in, buffer, sizeof buffer);
        if (read == 0) return true;
        if (read < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (!WriteFully(out, std::string_view(buffer, static_cast<std::size_t>(read)))) return false;
    }
}

// Copies the opened file over the target with its permissions; 0 or the errno of the
// failure, after which no partial copy is left at the target.
int CopyOpened(int in, const struct stat& info, const fs::path& target) {
    std::error_code ignored;
    DropLink(target, ignored);
    Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.Get() < 0) return errno;
    struct stat existing {};
    if (::fstat(out.Get(), &existing) != 0) return errno;
    // The same file on both sides: truncating it would lose it.
    if (existing.st_dev == info.st_dev && existing.st_ino == info.st_ino) return EEXIST;
    if (::ftruncate(out.Get(), 0) == 0 && WriteAll(in, out.Get()) && ::fchmod(out.Get(), info.st_mode & 07777) == 0 &&
        out.Close()) {
        return 0;
    }
    const int error = errno;
    out.Reset();
    ::unlink(target.c_str());
    return error;
}

struct Tree {
    int root;                 // the source folder, opened
    fs::path canonicalRoot;   // and its canonical path
    fs::path source, destination;
    TreeCopy mode;
    std::vector<std::string> leftOut;
};

// Opens the source tree's root folder.
void OpenRoot(const std::string& source, Descriptor& root, fs::path& canonical) {
    std::error_code error;
    canonical = fs::canonical(source, error);
    if (error) throw FileError("Cannot copy the folder " + source + ": " + error.message());
    root.Reset(::open(canonical.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Get() < 0) throw FileError("Cannot copy the folder " + source + ": " + std::strerror(errno));
}

// Copies the file entry of the opened folder that the look found (seen) to the target:
// the file opened at that name without following a link, and only when it is the one
// looked at; or, for a link, the file inside the source folder it names, opened below
// the root name by name. False for a link left out.
bool CopyFileEntry(Tree& tree, int folder, const std::string& name, const struct stat& seen, const fs::path& path,
                   const fs::path& target) {
    Descriptor in;
    if (S_ISLNK(seen.st_mode)) {
        const auto file = FileInside(path, tree.canonicalRoot);
        if (!file) return false;
        in.Reset(OpenBelow(tree.root, file->lexically_relative(tree.canonicalRoot)));
    } else {
        in.Reset(::openat(folder, name.c_str(), kFileFlags));
    }
    struct stat info {};
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0) Fail(path, std::strerror(errno));
    if (!S_ISREG(info.st_mode) || (S_ISREG(seen.st_mode) && (info.st_dev != seen.st_dev || info.st_ino != seen.st_ino))) {
        Fail(path, "changed while it was copied");
    }
    if (const int error = CopyOpened(in.Get(), info, target)) Fail(path, std::strerror(error));
    return true;
}

void CopyEntries(Tree& tree, int folder, const fs::path& relative);

// One entry of the opened folder, looked at and then opened relative to that folder
// without following a link, so that the copy is of what was looked at.
void CopyEntry(Tree& tree, int folder, const fs::path& relative) {
    // The place below the destination is the entry's own, as named, never its link's target.
    const fs::path path = tree.source / relative;
    const fs::path target = tree.destination / relative;
    const std::string name = relative.filename().string();
    struct stat seen {};
    if (::fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) Fail(path, std::strerror(errno));
    if (S_ISDIR(seen.st_mode)) {
        const Descriptor below(::openat(folder, name.c_str(), kFolderFlags));
        if (below.Get() < 0) Fail(path, std::strerror(errno));
        std::error_code error;
        DropLink(target, error);
        fs::create_directories(target, error);
        if (error) Fail(path, error.message());
        CopyEntries(tree, below.Get(), relative);
    } else if ((S_ISLNK(seen.st_mode) || S_ISREG(seen.st_mode)) && !CopyFileEntry(tree, folder, name, seen, path, target)) {
        tree.leftOut.push_back(path.string());
    }
}

void CopyEntries(Tree& tree, int folder, const fs::path& relative) {
    std::vector<std::string> names;
    {
        const int listed = ::openat(folder, ".", kFolderFlags);
        DIR* const list = listed < 0 ? nullptr : ::fdopendir(listed);
        if (list == nullptr) {
            const int error = errno;
            if (listed >= 0) ::close(listed);
            Fail(tree.source / relative, std::strerror(error));
        }
        for (const dirent* entry = ::readdir(list); entry != nullptr; entry = ::readdir(list)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(list);
    }
    for (const std::string& name : names) {
        try {
            CopyEntry(tree, folder, relative / name);
        } catch (const FileError&) {
            if (tree.mode == TreeCopy::Whole) throw;
        }
    }
}

}  // namespace

void CopyFileReplacing(const std::string& source, const std::string& destination) {
    const Descriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw FileError("Cannot copy " + source + ": no such file");
    }
    if (const int error = CopyOpened(in.Get(), info, destination)) {
        throw FileError("Cannot copy " + source + " to " + destination + ": " + std::strerror(error));
    }
}

std::vector<std::string> CopyTree(const std::string& source, const std::string& destination, TreeCopy mode) {
    std::error_code error;
    if (!fs::is_directory(source, error)) throw FileError("Cannot copy the folder " + source + ": no such folder");
    if (fs::equivalent(source, destination, error)) throw FileError("Cannot copy the folder " + source + " onto itself");
    Descriptor root;
    Tree tree{-1, {}, source, destination, mode, {}};
    OpenRoot(source, root, tree.canonicalRoot);
    tree.root = root.Get();
    fs::create_directories(destination, error);
    if (error && mode == TreeCopy::Whole) throw FileError("Cannot copy the folder " + source + " to " + destination + ": " + error.message());
    try {
        CopyEntries(tree, root.Get(), {});
    } catch (const FileError&) {
        if (mode == TreeCopy::Whole) throw;
    }
    return tree.leftOut;
}

void CopyFileOfFolder(const std::string& folder, const std::string& name, const std::string& destination) {
    Descriptor root;
    Tree tree{-1, {}, folder, {}, TreeCopy::Whole, {}};
    OpenRoot(folder, root, tree.canonicalRoot);
    tree.root = root.Get();
    const fs::path path = fs::path(folder) / name;
    struct stat seen {};
    if (::fstatat(root.Get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) Fail(path, std::strerror(errno));
    if ((!S_ISLNK(seen.st_mode) && !S_ISREG(seen.st_mode)) || !CopyFileEntry(tree, root.Get(), name, seen, path, destination)) {
        Fail(path, "no file inside its folder");
    }
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask, std::vector<std::string>* leftOut) {
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    if (error) throw FileError("Cannot list " + folder + ": " + error.message());
    const fs::path inside = fs::canonical(folder, error);
    if (error) throw FileError("Cannot list " + folder + ": " + error.message());
    std::vector<std::string> names;
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        const std::string name = entry->path().filename().string();
        if (!MatchesMask(name, mask)) continue;
        const fs::file_status status = entry->symlink_status(ignored);
        if (fs::is_regular_file(status) || (fs::is_symlink(status) && FileInside(entry->path(), inside))) {
            names.push_back(name);
        } else if (fs::is_symlink(status) && leftOut != nullptr) {
            leftOut->push_back(entry->path().string());
        }
    }
    if (error) throw FileError("Cannot list " + folder + ": " + error.message());
    return names;
}

}  // namespace platform
