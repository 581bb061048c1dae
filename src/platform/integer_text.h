#pragma once
// Whole numbers read from text the way the system's values have always been read:
// leading spaces are skipped (tabs and line breaks are not), then an optional "+" or
// "-", then decimal digits, or hexadecimal digits after "$", "0x" or "0X". Nothing may
// follow the digits, not even a blank, and a value outside the type's range is an
// error rather than a wrapped number.
#include <cstdint>
#include <string_view>

namespace platform {

// Throw ConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);

// The same rules, giving fallback instead of an error.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback);

}  // namespace platform
