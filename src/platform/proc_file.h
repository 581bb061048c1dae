#pragma once
// Reading a file or a link of /proc, whose process may end while it is read.
#include <string>

namespace platform {

// What can be read of the file; "" when it is gone. A process that ends while its file
// is read makes the read fail (ESRCH): what was read by then stands.
std::string ReadProcFile(const std::string& path);

// Where a link of /proc points (a process's program file, its working folder); "" when
// the process is gone or the link cannot be read.
std::string ReadProcLink(const std::string& path);

}  // namespace platform
