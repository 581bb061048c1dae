#pragma once
// Starts a program or script from a folder without waiting for it. A missing file or a
// failed start is reported neither by a result nor by an error.
#include <string>

void PokreniAplikaciju(const std::string& folder, const std::string& fajl);
