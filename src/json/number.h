#pragma once
// A JSON number held as its literal text, so that a reply's 1.10 or
// 12345678901234567890 is read and written back exactly as it came.
#include <string>
#include <string_view>

namespace json {

class Number {
public:
    // Throws platform::ConvertError when the text is not a JSON number literal.
    explicit Number(std::string text);

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Whether the text follows the JSON number grammar: -?(0|[1-9]d*)(.d+)?([eE][+-]?d+)?
bool IsNumberLiteral(std::string_view text);

}  // namespace json
