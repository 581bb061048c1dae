#pragma once
// The compact JSON text of request bodies: members in the order they were added,
// repeated names written each time, no whitespace, number texts exactly as held.
// Inside strings: \" \\ \/ \b \f \n \r \t; any other byte below 0x20 as \u00XX (a raw
// control character would make the body invalid JSON); every other byte, those from
// 0x80 up included, unchanged, so ANSI text travels as its own bytes.
#include <string>

#include "json/value.h"

namespace json {

std::string Write(const Value& value);
std::string Write(const Object& object);
std::string Write(const Array& array);

}  // namespace json
