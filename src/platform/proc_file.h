#pragma once
// Reading a file of /proc, whose process may end while it is read.
#include <string>

namespace platform {

// What can be read of the file; "" when it is gone. A process that ends while its file
// is read makes the read fail (ESRCH): what was read by then stands.
std::string ReadProcFile(const std::string& path);

}  // namespace platform
