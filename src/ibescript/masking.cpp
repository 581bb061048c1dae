/*
 * Copies the text byte by byte. At each 'password' followed by optional blanks and '=', it keeps
 * that prefix, writes '***' and jumps to the next ';', which the following pass copies. For
 * example, 'User=a; PASSWORD = x;' becomes 'User=a; PASSWORD =***;'.
 */
#include "ibescript/masking.h"

#include "platform/text.h"

namespace ibescript {

std::string MaskCredentials(std::string_view text) {
    static constexpr std::string_view kKey = "password";
    std::string masked;
    std::size_t at = 0;
    while (at < text.size()) {
        if (at + kKey.size() <= text.size() && platform::SameText(text.substr(at, kKey.size()), kKey)) {
            std::size_t next = at + kKey.size();
            while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
            if (next < text.size() && text[next] == '=') {
                masked.append(text.substr(at, next + 1 - at));
                masked += "***";
                const std::size_t end = text.find(';', next + 1);
                at = end == std::string_view::npos ? text.size() : end;
                continue;
            }
        }
        masked += text[at++];
    }
    return masked;
}

}  // namespace ibescript
