/*
 * Matches a name against a wildcard mask in one pass, comparing single characters through SameText
 * and going back only to the last star when a match fails.
 */
#include "platform/file_mask.h"

#include "platform/text.h"

namespace platform {

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Greedy matching with one point to go back to: the last "*" seen.
    std::size_t n = 0, m = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == '?' || SameText(name.substr(n, 1), mask.substr(m, 1)))) {
            ++n;
            ++m;
        } else if (starMask != std::string_view::npos) {
            // On a mismatch the last star swallows one more name character: "a*c" against "abxc"
            // retries at b, then at x, then matches.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace platform
