#pragma once
// Folders of the program's own files (logs, settings): readable by all, writable by the
// owner alone, like the files created in them.
#include <string>

namespace platform {

// Creates each missing folder of the path with mode 0755 (less what the umask removes).
// Failures are not reported here: they show when a file is created inside.
void CreateFolders(const std::string& path);

}  // namespace platform
