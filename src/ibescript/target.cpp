#include "ibescript/target.h"

namespace ibescript {

Target SplitTarget(std::string_view text) {
    const std::size_t colon = text.find(':');
    // One character before the colon is a drive letter, not a host.
    if (colon == std::string_view::npos || colon < 2) return {std::string(), std::string(text)};
    return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

}  // namespace ibescript
