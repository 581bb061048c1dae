// The connection refresh before each step of the loop and on the idle timer.

#include "glavna/glavna_forma.h"
#include "platform/executable.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "services/zatvori_sve_setove.h"
#include "platform/caught_error.h"

// Counts this program's attachments, closes every dataset on the main thread, then deletes idle
// attachments only above 20.
void TGlavnaForma::OsveziKonekcije() {
    // When no program path is configured, the running executable's path is used.
    const std::string program =
        podesavanja_.putanjaPrograma.empty() ? platform::ExecutablePath() : podesavanja_.putanjaPrograma;
    // Stays 0 when the count throws, so no deletion is attempted.
    int broj = 0;
    try {
        broj = moduli_.IzbrojAttachmente(program);
        Loguj("1.Attachment: " + std::to_string(broj), Critical);
    } catch (...) {
        const std::string prefiks = "Greska kod broja attachmenta: ";
        Loguj(platform::DescribeCurrentError().Described(prefiks, prefiks, "Nedefinisana greska kod broja attachmenta."),
              Critical);
    }

    NaGlavnoj([&] {
        const auto rezultat = ZatvoriSveSetove();
        // A failed close is logged, not thrown.
        if (!rezultat->DajUspeh()) Loguj("Osvezi konekcije: " + rezultat->DajPoruku(), Critical);
    });

    // For example, 21 attachments trigger the deletion, 20 do not.
    if (broj <= 20) return;
    try {
        moduli_.ObrisiAttachmente(program);
    } catch (...) {
        const std::string prefiks = "Greska kod brisanja attachmenta: ";
        Loguj(platform::DescribeCurrentError().Described(prefiks, prefiks, "Nedefinisana greska kod brisanja attachmenta."),
              Critical);
    }
}
