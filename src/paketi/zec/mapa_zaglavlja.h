#pragma once
// Broker message headers: names ordered by their bytes as unsigned numbers (a prefix
// first), which is the order in which they travel.
#include <map>
#include <string>

using TMapaZaglavlja = std::map<std::string, std::string>;
