/*
 * Reads and replaces small files of this user through raw descriptors. ReadPrivateFile opens
 * without following a link, checks what it opened and then reads it in pieces. ReplaceFile writes
 * a hidden sibling, flushes it and renames it over the target, so the old contents stay until the
 * rename.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/descriptor.h"
#include "platform/exception.h"
#include "platform/write_fully.h"

namespace platform {
namespace {

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw FileError("Cannot read " + path + ": " + why);
}

}  // namespace

std::optional<std::string> ReadPrivateFile(const std::string& path, std::size_t limit) {
    // Without following a link and without waiting on a fifo put in its place.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        Refuse(path, errno == ELOOP ? "it is a symbolic link" : ErrorText(errno));
    }
    // The checks use fstat on the open descriptor rather than the path, so a name swapped after
    // the open cannot change what is checked.
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) Refuse(path, ErrorText(errno));
    if (!S_ISREG(info.st_mode)) Refuse(path, "it is not a regular file");
    if (info.st_uid != ::geteuid()) Refuse(path, "it belongs to another user");
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) Refuse(path, "other users may write it");
    if (static_cast<std::size_t>(info.st_size) > limit)
        Refuse(path, "it is larger than " + std::to_string(limit) + " bytes");
    std::string data;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Refuse(path, ErrorText(errno));
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
        // The size is checked again while reading because the file may grow after fstat: with a
        // limit of 100, the read fails once more than 100 bytes have arrived, at most one
        // 8192-byte buffer past it.
        if (data.size() > limit) Refuse(path, "it is larger than " + std::to_string(limit) + " bytes");
    }
    return data;
}

void ReplaceFile(const std::string& path, const std::string& data, mode_t mode) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // For "/var/x/state.json" the temporary is "/var/x/.state.json.XXXXXX", in the same folder so
    // that rename replaces the file in one step on one file system.
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw FileError("Cannot write " + path + ": " + ErrorText(errno));
    int error = 0;
    if (::fchmod(fd, mode) != 0 || !WriteFully(fd, data) || ::fsync(fd) != 0) error = errno;
    // The first failing step's errno is kept; a failing close counts only when nothing failed
    // before it.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        throw FileError("Cannot write " + path + ": " + ErrorText(error));
    }
    // The folder is flushed so that the rename itself outlasts a crash; a folder that cannot be
    // opened stays unflushed without an error.
    const Descriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.Get() >= 0) ::fsync(folderFd.Get());
}

}  // namespace platform
