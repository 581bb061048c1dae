/*
 * Walks each registered module's components by index, processing pending events before each
 * lookup, and closes active datasets and connected connections; any exception ends the walk and
 * becomes a failure result.
 */
#include "services/zatvori_sve_setove.h"

#include <string>

#include "db/connection.h"
#include "db/dataset.h"
#include "services/moduli_aplikacije.h"
#include "platform/caught_error.h"

namespace {

std::unique_ptr<TRezultatOperacije<bool>> Rezultat(bool uspeh, std::string poruka) {
    // The value mirrors uspeh, so DajVrednost returns true on success and throws the message on
    // failure.
    return std::make_unique<TRezultatOperacije<bool>>(uspeh, uspeh, std::move(poruka));
}

}  // namespace

std::unique_ptr<TRezultatOperacije<bool>> ZatvoriSveSetove() {
    try {
        for (const auto modul : RegistrovaniModuli()) {
            // No upper bound: the loop ends only when no component is found at index i.
            for (std::size_t i = 0;; ++i) {
                // Handlers run here may close or destroy modules: each component is
                // looked up again afterwards.
                ObradiDogadjaje();
                const auto komponenta = KomponentaModulaNa(modul, i);
                if (!komponenta) break;
                if (komponenta->dataSet && komponenta->dataSet->Active()) komponenta->dataSet->Close();
                if (komponenta->konekcija && komponenta->konekcija->Connected()) komponenta->konekcija->Close();
            }
        }
        return Rezultat(true, "");
    } catch (...) {
        return Rezultat(false, platform::DescribeCurrentError().TextOr("Nedefinisana greska"));
    }
}
