#pragma once
// The parser reads each number as a double on the way and refuses one beyond a double's
// range (1e400, a 400-digit integer), although only the literal text is kept. So the
// literals are set aside before parsing: each becomes a "0" padded with blanks to its
// own length (offsets in error messages stay true) and is handed back in text order.
#include <string>
#include <vector>

namespace json {

struct NumbersAside {
    std::string text;                   // the JSON text with every number literal masked
    std::vector<std::string> literals;  // the literals in the order they appear
};

// Only runs that are whole number literals are masked: anything malformed stays as it
// is, for the parser to refuse.
NumbersAside SetNumbersAside(std::string text);

}  // namespace json
