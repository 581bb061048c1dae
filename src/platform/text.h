#pragma once
// Case folding, comparison and trimming of narrow text. Texts are bytes in the ANSI
// code page; only the ASCII letters a-z and A-Z are folded, every byte above 127
// (letters with diacritics included) stays as it is, so results never depend on a
// locale.
#include <string>
#include <string_view>

namespace platform {

// Below zero, zero or above zero as a sorts before, equal to or after b, with the
// ASCII letters compared as capitals and other bytes by their unsigned value.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// Remove every byte up to and including the blank (control characters too).
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// Whether a byte below the blank or DEL is in the text: a line break or another
// control character that would end or split a line, a value or a name.
bool HasControlCharacter(std::string_view text);

}  // namespace platform
