#include "platform/file_copy.h"

#include <filesystem>

#include "platform/exception.h"
#include "platform/file_mask.h"

namespace platform {
namespace fs = std::filesystem;

void CopyFileReplacing(const std::string& source, const std::string& destination) {
    std::error_code error;
    if (!fs::is_regular_file(source, error)) throw FileError("Cannot copy " + source + ": no such file");
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
    if (error) throw FileError("Cannot copy " + source + " to " + destination + ": " + error.message());
}

void CopyTree(const std::string& source, const std::string& destination) {
    std::error_code error;
    if (!fs::is_directory(source, error)) throw FileError("Cannot copy the folder " + source + ": no such folder");
    if (fs::equivalent(source, destination, error)) throw FileError("Cannot copy the folder " + source + " onto itself");
    fs::create_directories(destination, error);
    const auto options = fs::directory_options::skip_permission_denied;
    fs::recursive_directory_iterator entry(source, options, error);
    for (const fs::recursive_directory_iterator end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        const fs::path target = fs::path(destination) / fs::relative(entry->path(), source, ignored);
        if (entry->is_directory(ignored)) {
            fs::create_directories(target, ignored);
        } else if (entry->is_regular_file(ignored)) {
            fs::copy_file(entry->path(), target, fs::copy_options::overwrite_existing, ignored);
        }
    }
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& mask) {
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    if (error) throw FileError("Cannot list " + folder + ": " + error.message());
    std::vector<std::string> names;
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        const std::string name = entry->path().filename().string();
        if (entry->is_regular_file(ignored) && MatchesMask(name, mask)) names.push_back(name);
    }
    if (error) throw FileError("Cannot list " + folder + ": " + error.message());
    return names;
}

}  // namespace platform
