#pragma once
// What lies below a folder, to compare before and after a run: each entry's path and
// owner, links listed as links and never followed.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

inline std::vector<std::string> FolderContents(const std::string& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) == 0)
            entries.push_back(entry.path().string() + " uid " + std::to_string(info.st_uid));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

}  // namespace test_support
