/*
 * Maps the message types to and from their header texts by position in one table; an unknown code
 * or text raises platform::Exception.
 */
#include "paketi/zec/tip_poruke.h"

#include <array>

#include "platform/exception.h"

namespace {

// Each text sits at the index of its enum value, and both conversions rely on that.
constexpr std::array<const char*, 15> kTekstovi = {
    "prijava",       "poruka",        "update",     "uploadFiles",  "uploadDb",
    "download",      "sqlExec",       "sqlReport",  "krajOperacije", "listajLogove",
    "prikaziLogove", "liveLogovi",    "stanjeSinhro", "sinhroToggle", "prijavaGreske",
};

// Only ASCII A to Z are folded, and other bytes must match exactly.
char MaloSlovo(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool JednakoBezVelicine(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (MaloSlovo(a[i]) != MaloSlovo(b[i])) return false;
    return true;
}

}  // namespace

std::string TipPorukeUTekst(int tip) {
    // The unsigned cast makes a negative code, such as -1, very large, so it fails the same bound
    // check.
    if (static_cast<unsigned>(tip) >= kTekstovi.size()) throw platform::Exception("Los tip poruke");
    return kTekstovi[static_cast<unsigned>(tip)];
}

TipPoruke TekstUTipPoruke(std::string tekst) {
    for (std::size_t i = 0; i < kTekstovi.size(); ++i)
        if (JednakoBezVelicine(tekst, kTekstovi[i])) return static_cast<TipPoruke>(i);
    throw platform::Exception("Los tip poruke");
}
