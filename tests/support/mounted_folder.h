#pragma once
// A file system of its own on a folder for one test, as a shop's disk may be: a small
// tmpfs (a disk that fills up, by its bytes or by its files), or bindfs mirroring another folder (a FUSE file system
// that, like NFS, CIFS or ecryptfs, answers renameat2's RENAME_EXCHANGE with EINVAL).
// Mounting needs root, as CI runs, and bindfs installed; where it cannot be had,
// Mounted() is false and Why() says why. It is unmounted afterwards.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/process_start.h"

namespace test_support {

class MountedFolder {
public:
    static MountedFolder Tmpfs(const std::string& folder, std::size_t bytes, std::size_t files) {
        MountedFolder mounted(folder);
        const std::string options = "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(files) + ",mode=0700";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            mounted.mounted_ = true;
        } else {
            mounted.why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        }
        return mounted;
    }
    static MountedFolder Bindfs(const std::string& source, const std::string& folder) {
        MountedFolder mounted(folder);
        std::filesystem::create_directories(source);
        if (platform::FindProgram("bindfs").empty()) {
            mounted.why_ = "no bindfs";
        } else if (::geteuid() != 0) {
            mounted.why_ = "not root";
        } else if (platform::RunAndWait({"bindfs", {source, folder}, "", {}, ""}, std::chrono::seconds(10)).Succeeded()) {
            mounted.mounted_ = true;
        } else {
            mounted.why_ = "bindfs cannot mount";
        }
        return mounted;
    }
    MountedFolder(MountedFolder&& other) noexcept : folder_(other.folder_), mounted_(other.mounted_), why_(other.why_) {
        other.mounted_ = false;
    }
    MountedFolder& operator=(MountedFolder&&) = delete;
    ~MountedFolder() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

private:
    explicit MountedFolder(std::string folder) : folder_(std::move(folder)) { std::filesystem::create_directories(folder_); }

    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace test_support
