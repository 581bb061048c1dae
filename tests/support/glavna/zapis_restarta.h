#pragma once
// What the restart script wrote in its files beside the program's logs ("Sinhro
// dd-mm-yyyy.log"), every day's file in turn.
#include <string>

namespace glavna_test {

std::string ZapisRestarta(const std::string& logFolder);

}  // namespace glavna_test
