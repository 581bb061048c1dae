#pragma once
// Writes every byte to a descriptor, going on after a short write or an interrupted one.
#include <string_view>

namespace platform {

// False, with errno set, when a write fails.
bool WriteFully(int fd, std::string_view data);

}  // namespace platform
