/*
 * Converts a JSON number's text to an exact count of ten-thousandths without floating point. The
 * mantissa's digits and the point's position give the scale, and the exponent shifts it. Digits
 * are added one by one with an overflow check, and the first dropped digit rounds half to even.
 * IznosPazara passes it the raw text of the reply's "pazar" member.
 */
#include "restapi/iznos_pazara.h"

#include <limits>
#include <string>

#include "json/number.h"
#include "platform/exception.h"

namespace restapi {
namespace {

[[noreturn]] void Prevelik(std::string_view literal) {
    throw platform::ConvertError("Iznos " + std::string(literal) + " je van opsega");
}

}  // namespace

std::int64_t DesetHiljaditi(std::string_view literal) {
    if (!json::IsNumberLiteral(literal))
        throw platform::ConvertError("'" + std::string(literal) + "' nije broj");
    const bool negativan = literal.front() == '-';
    std::string_view ostatak = negativan ? literal.substr(1) : literal;
    // Digits of the mantissa without the point, and where the point stands.
    std::string cifre;
    long tacka = -1;
    std::size_t i = 0;
    for (; i < ostatak.size() && ostatak[i] != 'e' && ostatak[i] != 'E'; ++i) {
        // tacka is the number of mantissa digits before the point.
        if (ostatak[i] == '.') tacka = static_cast<long>(cifre.size());
        else cifre += ostatak[i];
    }
    long eksponent = 0;
    if (i < ostatak.size()) {
        const std::string tekst(ostatak.substr(i + 1));
        try {
            // The literal has already been checked, so only an exponent beyond long's range can
            // fail here.
            eksponent = std::stol(tekst);
        } catch (const std::exception&) {
            Prevelik(literal);
        }
    }
    // The value is 0.cifre * 10^(celih); ten-thousandths take celih + 4 digits.
    const long celih = (tacka < 0 ? static_cast<long>(cifre.size()) : tacka) + eksponent;
    // For example, "1.2e3" gives cifre "12", tacka 1 and celih 4, so 8 digits are taken: 12000000,
    // which is 1200.0000.
    const long uzetih = celih + 4;
    const std::uint64_t granica =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negativan ? 1 : 0);
    std::uint64_t iznos = 0;
    const auto dodaj = [&](int cifra) {
        if (iznos > (granica - static_cast<std::uint64_t>(cifra)) / 10) Prevelik(literal);
        iznos = iznos * 10 + static_cast<std::uint64_t>(cifra);
    };
    for (long k = 0; k < uzetih; ++k) {
        // Stops a zero mantissa with a huge exponent ("0e999999") from looping a million times.
        if (k > 40 && iznos == 0 && k >= static_cast<long>(cifre.size())) break;  // only zeros follow
        dodaj(k < static_cast<long>(cifre.size()) && k >= 0 ? cifre[static_cast<std::size_t>(k)] - '0' : 0);
    }
    // Rounding by the first dropped digit and whatever follows it.
    if (uzetih >= 0 && uzetih < static_cast<long>(cifre.size())) {
        const int prva = cifre[static_cast<std::size_t>(uzetih)] - '0';
        const bool vise = cifre.find_first_not_of('0', static_cast<std::size_t>(uzetih) + 1) != std::string::npos;
        // For example, "0.00015" takes 00001; its dropped 5 has nothing after it, and 1 is odd, so
        // the result is 2.
        if (prva > 5 || (prva == 5 && (vise || iznos % 2 == 1))) {
            if (iznos == granica) Prevelik(literal);
            ++iznos;
        }
    }
    // Unsigned negation wraps, so an amount of 2^63 becomes the smallest int64.
    if (negativan) return iznos == 0 ? 0 : static_cast<std::int64_t>(0 - iznos);
    return static_cast<std::int64_t>(iznos);
}

std::optional<std::int64_t> IznosPazara(const json::Object& odgovor) {
    const json::Value* pazar = odgovor.Find("pazar");
    if (pazar == nullptr || !pazar->IsNumber()) return std::nullopt;
    return DesetHiljaditi(pazar->AsNumberText());
}

}  // namespace restapi
