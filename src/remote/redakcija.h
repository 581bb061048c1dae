#pragma once
// A copy of confQV.json that may leave the shop: the value of every member whose name
// is "pass", "password" or "lozinka" (any letter case, at any depth) becomes "***".
// Everything else keeps its bytes. The text is scanned, not parsed, so a file that is
// not valid JSON is masked as far as its members can be told.
#include <string>

std::string BezLozinki(const std::string& json);
