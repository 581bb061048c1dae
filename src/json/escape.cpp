/*
 * Escapes text byte by byte for a JSON string value. The named control characters get short
 * escapes, and the other bytes below 0x20 are handed to AppendHexEscape.
 */
#include "json/escape.h"

#include "json/hex_escape.h"

namespace json {

std::string EscapeJson(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                // The unsigned cast keeps bytes from 0x80 up, which are negative where char is
                // signed, out of this branch, so they pass unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    AppendHexEscape(out, c);
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace json
