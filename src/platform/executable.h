#pragma once
// Where this program's executable lies, from /proc/self/exe (argv[0] may be relative
// or a bare name on Linux).
#include <string>

namespace platform {

std::string ExecutablePath();
// The executable's folder ending with "/", as the base folder is written when the
// program is given none.
std::string ExecutableFolder();

}  // namespace platform
