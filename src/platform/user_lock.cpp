#include "platform/user_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "platform/places.h"
#include "platform/private_folder.h"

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

// Whether the folder is (or has now been made) a private folder of the user's that can
// hold locks, in none of another user's places; false, with why, when it cannot be had.
bool UsableLockFolder(const std::string& folder, std::string& problem) {
    try {
        EnsurePrivateFolder(folder);
    } catch (const Exception& error) {
        problem = error.Message();
        return false;
    }
    return true;
}

// Where the user's locks may lie, best first: the state folder; the user's run-time
// folder (root's is /run), which no other user can make a name in (one kept from
// another user's environment is refused as that user's); last the temporary folder,
// where another user could take the name first.
std::vector<std::string> LockFolders() {
    std::vector<std::string> folders{Where(Place::StateFolder) + "/locks"};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') folders.push_back(std::string(runtime) + "/kolvira-locks");
    if (::geteuid() == 0) folders.push_back("/run/kolvira-locks");
    std::string temporary = Where(Place::TempFolder);
    if (temporary.empty() || temporary.back() != '/') temporary += '/';
    folders.push_back(temporary + "KolviraLocks-" + std::to_string(::geteuid()));
    return folders;
}

}  // namespace

UserLock::UserLock(const std::string& name) {
    // A folder whose lock file cannot be opened (a disk that is full or read only) gives
    // way to the next one. An earlier run's file still serves, read only, on a disk that
    // became read only (written to where it can be: over NFS only a writer may lock).
    for (const std::string& folder : LockFolders()) {
        if (!UsableLockFolder(folder, problem_)) continue;
        const std::string path = folder + "/" + FileName(name);
        constexpr int kOpen = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        file_.Reset(::open(path.c_str(), O_RDWR | O_CREAT | kOpen, 0600));
        if (file_.Get() < 0 && errno == EROFS) file_.Reset(::open(path.c_str(), O_RDONLY | kOpen));
        struct stat info {};
        if (file_.Get() < 0 || ::fstat(file_.Get(), &info) != 0) {
            problem_ = path + ": " + std::strerror(errno);
            file_.Reset();
        } else if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
            problem_ = path + " is not a file of this user's";
            file_.Reset();
        } else {
            problem_.clear();
            path_ = path;
            return;
        }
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
