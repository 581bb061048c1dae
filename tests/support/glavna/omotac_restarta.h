#pragma once
// Sinhro.sh as the build made it, written elsewhere with another restart program fixed
// in it, as a build in another place would have fixed one.
#include <string>

namespace glavna_test {

// omotac: the built script; program: the path to fix in the copy written to putanja.
void NapisiOmotac(const std::string& omotac, const std::string& putanja, const std::string& program);

}  // namespace glavna_test
