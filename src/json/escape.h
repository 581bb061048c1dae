#pragma once
// The text escape that dataset rows get before they become JSON string values. The
// writer escapes them once more, so the service's reader obtains this escaped form.
#include <string>
#include <string_view>

namespace json {

// Backspace, tab, line feed, form feed and carriage return become \b \t \n \f \r; a
// quotation mark and a backslash get a backslash before them; every other byte below
// 0x20 becomes \u and four upper-case hex digits. The slash and every byte from 0x7F
// up stay as they are.
std::string EscapeJson(std::string_view text);

}  // namespace json
