#include "platform/owner_append.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/descriptor.h"
#include "platform/write_fully.h"

namespace platform {
namespace {

constexpr int kAppend = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool OnlyOwnerOrRootWrites(const struct stat& info, uid_t owner) {
    if (info.st_uid != 0 && info.st_uid != owner) return false;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
    return info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0;
}

// The folder reached from "/" without following any link, with the state of each
// folder left on the way; an empty descriptor when a name on the way is no folder.
Descriptor EnterWithoutLinks(const std::string& folder, std::vector<struct stat>& way) {
    std::vector<Descriptor> folders;
    folders.emplace_back(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::vector<struct stat> states(1);
    if (folders.back().Get() < 0 || ::fstat(folders.back().Get(), &states.back()) != 0) return Descriptor();
    std::size_t start = 0;
    while (start <= folder.size()) {
        const std::size_t slash = folder.find('/', start);
        const std::size_t end = slash == std::string::npos ? folder.size() : slash;
        const std::string name = folder.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == ".." && folders.size() > 1) {
            // Back into a folder already entered: it is not on the way any more.
            folders.pop_back();
            states.pop_back();
            continue;
        }
        Descriptor next(::openat(folders.back().Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (next.Get() < 0 || ::fstat(next.Get(), &info) != 0) return Descriptor();
        folders.push_back(std::move(next));
        states.push_back(info);
    }
    states.pop_back();
    way = std::move(states);
    return std::move(folders.back());
}

// Opens the file with the owner's rights on a thread of its own: the change of the
// file-system user and groups holds for that thread only and ends with it.
int OpenAs(int folder, const std::string& name, uid_t uid, gid_t gid) {
    int fd = -1;
    std::thread([&] {
        if (::syscall(SYS_setgroups, 0, nullptr) != 0) return;
        ::setfsgid(gid);
        ::setfsuid(uid);
        if (static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) != uid) return;
        fd = ::openat(folder, name.c_str(), kAppend, 0644);
    }).join();
    return fd;
}

Descriptor OpenForAppend(const std::string& folder, const std::string& name) {
    if (::geteuid() != 0) {
        const Descriptor entered(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (entered.Get() < 0) return Descriptor();
        return Descriptor(::openat(entered.Get(), name.c_str(), kAppend, 0644));
    }
    if (folder.empty() || folder[0] != '/') return Descriptor();
    std::vector<struct stat> way;
    const Descriptor entered = EnterWithoutLinks(folder, way);
    struct stat info {};
    if (entered.Get() < 0 || ::fstat(entered.Get(), &info) != 0) return Descriptor();
    const uid_t owner = info.st_uid;
    for (const struct stat& step : way)
        if (!OnlyOwnerOrRootWrites(step, owner)) return Descriptor();
    if (owner == 0) {
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Descriptor();
        return Descriptor(::openat(entered.Get(), name.c_str(), kAppend, 0644));
    }
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(owner, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return Descriptor();
    return Descriptor(OpenAs(entered.Get(), name, owner, entry.pw_gid));
}

}  // namespace

bool AppendAsFolderOwner(const std::string& folder, const std::string& name, const std::string& text) {
    const Descriptor file = OpenForAppend(folder, name);
    struct stat info {};
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return WriteFully(file.Get(), text);
}

}  // namespace platform
