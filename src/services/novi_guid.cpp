/*
 * Fills 16 bytes from std::random_device, forces the version and variant bits, and formats the
 * bytes as braced upper-case hex.
 */
#include "services/novi_guid.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>

std::string NoviGuid() {
    std::random_device izvor;
    std::array<std::uint8_t, 16> b{};
    for (auto& bajt : b) bajt = static_cast<std::uint8_t>(izvor());
    // A version 4 (random) UUID of the standard variant.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters, plus the terminator.
    char tekst[39];
    std::snprintf(tekst, sizeof tekst,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return tekst;
}
