/*
 * Creates each prefix that ends before a slash, skipping a leading slash, and then the whole path,
 * ignoring every mkdir result.
 */
#include "platform/folders.h"

#include <sys/stat.h>

namespace platform {

void CreateFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos) return;
    }
}

}  // namespace platform
