#pragma once
// Reading replies and configuration files: the text must hold exactly one JSON value
// with nothing but blanks, tabs and line breaks around it. Numbers keep their literal
// text; objects keep their member order and repeated names.
#include <string_view>

#include "json/value.h"

namespace json {

// Objects and arrays nested deeper than this are refused, so that a hostile reply
// cannot exhaust the stack of whoever walks or frees the value.
inline constexpr int kMaxDepth = 256;

// Parses a text in the system's ANSI code page, as replies and confQV.json arrive:
// it is decoded to UTF-8 first, and every name and string of the result comes back
// in the ANSI code page, \u escapes included ("?" for a character the code page lacks).
// Throws ParseError when the text is not one JSON value.
Value Parse(std::string_view ansiText);

}  // namespace json
