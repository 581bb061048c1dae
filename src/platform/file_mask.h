#pragma once
// File-name masks as the original's file listings read them: "*" stands for any run of
// characters (none included), "?" for exactly one, and the ASCII letters match without
// regard to case.
#include <string_view>

namespace platform {

bool MatchesMask(std::string_view name, std::string_view mask);

}  // namespace platform
