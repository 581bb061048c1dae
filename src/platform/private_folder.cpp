#include "platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/exception.h"

namespace platform {
namespace {

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw FileError("The work folder " + path + " " + why);
}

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
    std::error_code error;
    const std::filesystem::path folder(path);
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) Refuse(path, std::string("cannot be created: ") + std::strerror(errno));
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) Refuse(path, std::string("cannot be read: ") + std::strerror(errno));
    if (S_ISLNK(info.st_mode)) Refuse(path, "is a symbolic link");
    if (!S_ISDIR(info.st_mode)) Refuse(path, "is not a folder");
    if (info.st_uid != ::geteuid()) Refuse(path, "belongs to another user");
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        Refuse(path, std::string("cannot be made private: ") + std::strerror(errno));
    }
}

void EmptyFolder(const std::string& path) {
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::directory) return;
    RemoveBelow(path);
}

void RemoveFolder(const std::string& path) {
    EmptyFolder(path);
    ::rmdir(path.c_str());
}

}  // namespace platform
