#include "platform/file_copy.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/exception.h"
#include "platform/file_mask.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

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

// A link at the destination is replaced, never written through.
void DropLink(const fs::path& target, std::error_code& error) {
    if (fs::is_symlink(fs::symlink_status(target, error))) fs::remove(target, error);
}

void CopyReplacing(const fs::path& source, const fs::path& target, std::error_code& error) {
    DropLink(target, error);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
}

}  // namespace

void CopyFileReplacing(const std::string& source, const std::string& destination) {
    std::error_code error;
    if (!fs::is_regular_file(source, error)) throw FileError("Cannot copy " + source + ": no such file");
    CopyReplacing(source, destination, error);
    if (error) throw FileError("Cannot copy " + source + " to " + destination + ": " + error.message());
}

std::vector<std::string> CopyTree(const std::string& source, const std::string& destination) {
    std::error_code error;
    if (!fs::is_directory(source, error)) throw FileError("Cannot copy the folder " + source + ": no such folder");
    if (fs::equivalent(source, destination, error)) throw FileError("Cannot copy the folder " + source + " onto itself");
    const fs::path folder = fs::canonical(source, error);
    if (error) throw FileError("Cannot copy the folder " + source + ": " + error.message());
    fs::create_directories(destination, error);
    std::vector<std::string> leftOut;
    const auto options = fs::directory_options::skip_permission_denied;
    fs::recursive_directory_iterator entry(source, options, error);
    for (const fs::recursive_directory_iterator end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        // The place below the destination is the entry's own, as named, never its link's target.
        const fs::path target = fs::path(destination) / entry->path().lexically_relative(source);
        const fs::file_status status = entry->symlink_status(ignored);
        if (fs::is_symlink(status)) {
            if (const auto file = FileInside(entry->path(), folder)) CopyReplacing(*file, target, ignored);
            else leftOut.push_back(entry->path().string());
        } else if (fs::is_directory(status)) {
            DropLink(target, ignored);
            fs::create_directories(target, ignored);
        } else if (fs::is_regular_file(status)) {
            CopyReplacing(entry->path(), target, ignored);
        }
    }
    return leftOut;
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
