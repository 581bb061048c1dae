/*
 * Reads database values into Iznos, prints it, and multiplies and divides in 128-bit integers, so
 * the product of two counts of ten-thousandths cannot overflow before it is narrowed back.
 * VanOpsega throws when the narrowed result leaves the 64-bit range.
 */
#include "datamodules/iznos.h"

#include <cmath>

#include "json/number_text.h"
#include "platform/exception.h"

namespace {

__extension__ typedef __int128 Siroki;  // a product of two amounts before it is rounded

[[noreturn]] void VanOpsega() { throw platform::ConvertError("Iznos je van opsega"); }

}  // namespace

Iznos Iznos::Iz(const db::Value& vrednost) {
    if (vrednost.IsNull()) return Iznos();
    if (vrednost.Kind() == db::ValueKind::Float) {
        const double desetHiljaditi = std::nearbyint(vrednost.AsFloat() * 10000.0);  // halves to even
        // The bound is just under the 64-bit limit, so the cast below cannot overflow; NaN fails
        // the comparison and throws too.
        if (!(std::fabs(desetHiljaditi) < 9.2e18)) VanOpsega();
        return Iznos(static_cast<std::int64_t>(desetHiljaditi));
    }
    return Iznos(vrednost.AsDecimal().Rescaled(4).units);
}

std::string Iznos::Tekst() const { return json::DecimalText(desetHiljaditi_, 4).Text(); }

Iznos operator*(Iznos a, Iznos b) {
    const Siroki proizvod = static_cast<Siroki>(a.desetHiljaditi_) * b.desetHiljaditi_;
    Siroki kolicnik = proizvod / 10000;
    const Siroki ostatak = proizvod % 10000;
    const Siroki dvaOstatka = 2 * (ostatak < 0 ? -ostatak : ostatak);
    // Halves go to even on the remainder: 1.5 × 0.0003 is 15000 × 3 = 45000, giving quotient 4 and
    // remainder 5000. Twice 5000 is 10000 and 4 is even, so the result is 0.0004.
    if (dvaOstatka > 10000 || (dvaOstatka == 10000 && kolicnik % 2 != 0)) kolicnik += proizvod < 0 ? -1 : 1;
    if (kolicnik > INT64_MAX || kolicnik < INT64_MIN) VanOpsega();
    return Iznos(static_cast<std::int64_t>(kolicnik));
}

Iznos operator/(Iznos a, Iznos b) {
    if (b.desetHiljaditi_ == 0) throw platform::ConvertError("Deljenje nulom");
    // The dividend is scaled up before dividing and the result is truncated toward zero: 1 / 3 is
    // 10000 × 10000 / 30000 = 3333, that is 0.3333.
    const Siroki kolicnik = static_cast<Siroki>(a.desetHiljaditi_) * 10000 / b.desetHiljaditi_;
    if (kolicnik > INT64_MAX || kolicnik < INT64_MIN) VanOpsega();
    return Iznos(static_cast<std::int64_t>(kolicnik));
}
