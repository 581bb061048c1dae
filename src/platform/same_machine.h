#pragma once
// Whether two host names (or addresses) reach one machine. Names can differ where the
// machine does not: "localhost" and "127.0.0.1", this machine's own name or one of its
// interface addresses, two names with an address in common.
#include <string>

namespace platform {

// True when both name this machine (an empty name, a loopback address, or an address
// of one of its interfaces) or they share an address, and for two equal names (letter
// case ignored) even when they do not resolve. Asks the resolver; never throws.
bool SameMachine(const std::string& first, const std::string& second);

}  // namespace platform
