#pragma once
// Conversion between the system's ANSI code page and UTF-8, used only where text
// leaves or enters the byte-for-byte world (window labels, JSON escapes, UTF-8
// arguments). The code page is windows-1250 unless the environment setting
// KOLVIRA_CODEPAGE names another one that iconv knows; an unknown name falls back to
// windows-1250. A character that the target lacks, or input that is not valid in its
// encoding, becomes "?"; the conversions never throw.
#include <string>
#include <string_view>

namespace platform {

std::string AnsiCodePage();
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

}  // namespace platform
