#pragma once
// A new random installation GUID in its registry form: braces, upper-case hexadecimal
// groups of 8, 4, 4, 4 and 12 digits.
#include <string>

std::string NoviGuid();
