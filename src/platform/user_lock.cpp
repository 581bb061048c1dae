#include "platform/user_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/exception.h"
#include "platform/places.h"
#include "platform/private_folder.h"
#include "platform/root_only_path.h"

namespace platform {
namespace {

// The name hashed (FNV-1a), so that any path fits in one file name.
std::string FileName(const std::string& name) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : name) hash = (hash ^ c) * 1099511628211ULL;
    char text[32];
    std::snprintf(text, sizeof text, "%016llx.lock", static_cast<unsigned long long>(hash));
    return text;
}

// The first of the user's private folders that can be had; empty, with why, when none.
std::string LockFolder(std::string& problem) {
    std::string temporary = Where(Place::TempFolder);
    if (temporary.empty() || temporary.back() != '/') temporary += '/';
    for (const std::string& folder :
         {Where(Place::StateFolder) + "/locks", temporary + "KolviraLocks-" + std::to_string(::geteuid())}) {
        try {
            EnsurePrivateFolder(folder);
            // Root takes no folder that another user could move away or swap.
            if (::geteuid() == 0 && !PlaceAnotherUserCanChange(folder).empty()) {
                problem = folder + " can be changed by another user";
                continue;
            }
            return folder;
        } catch (const Exception& error) {
            problem = error.Message();
        }
    }
    return {};
}

}  // namespace

UserLock::UserLock(const std::string& name) {
    const std::string folder = LockFolder(problem_);
    if (folder.empty()) return;
    const std::string path = folder + "/" + FileName(name);
    file_.Reset(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    struct stat info {};
    if (file_.Get() < 0 || ::fstat(file_.Get(), &info) != 0) {
        problem_ = path + ": " + std::strerror(errno);
        file_.Reset();
    } else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        problem_ = path + " is not a file of this user's";
        file_.Reset();
    } else {
        problem_.clear();
    }
}

bool UserLock::TryTake() {
    if (file_.Get() < 0) return false;
    while (::flock(file_.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool UserLock::Take(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (TryTake()) return true;
        if (file_.Get() < 0 || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace platform
