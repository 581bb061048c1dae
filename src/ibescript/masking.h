#pragma once
// Texts that the library hands to its callbacks carry scripts and option strings; the
// value after every "password=" (any letter case, blanks allowed around "=") is
// replaced by "***" up to the next ";", so no password ever reaches a caller's log.
#include <string>
#include <string_view>

namespace ibescript {

std::string MaskCredentials(std::string_view text);

}  // namespace ibescript
