#pragma once
// The \u00XX form of a control character, shared by the text escape and the writer.
#include <string>

namespace json {

// Appends backslash, u and the byte's code as four upper-case hex digits.
inline void AppendHexEscape(std::string& out, char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto code = static_cast<unsigned char>(c);
    out += "\\u00";
    out += kHex[code >> 4];
    out += kHex[code & 0x0F];
}

}  // namespace json
