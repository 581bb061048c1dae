#pragma once
// "/sinhro/pazarTotal": the takings the service holds for a sales batch. The amount is
// read from the reply's number text straight into ten-thousandths, never through binary
// floating point, so that a comparison with the local amount is exact.
#include <cstdint>
#include <optional>
#include <string_view>

#include "json/value.h"

namespace restapi {

// "pazar" when it is a JSON number; nullopt when the member is missing or holds
// anything else. Throws platform::ConvertError when the number does not fit.
std::optional<std::int64_t> IznosPazara(const json::Object& odgovor);

// A JSON number literal ("1234.56", "-0.5", "1.2e3") rounded to the nearest
// ten-thousandth, a tie going to the even one. Throws platform::ConvertError when it
// is no number literal or does not fit a signed 64-bit count.
std::int64_t DesetHiljaditi(std::string_view literal);

}  // namespace restapi
