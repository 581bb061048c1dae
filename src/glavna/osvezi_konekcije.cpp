// The connection refresh before each step of the loop and on the idle timer.
#include <exception>

#include "glavna/glavna_forma.h"
#include "platform/exception.h"
#include "platform/executable.h"
#include "services/logging_level.h"
#include "services/zatvori_sve_setove.h"

void TGlavnaForma::OsveziKonekcije() {
    const std::string program =
        podesavanja_.putanjaPrograma.empty() ? platform::ExecutablePath() : podesavanja_.putanjaPrograma;
    int broj = 0;
    try {
        broj = moduli_.IzbrojAttachmente(program);
        Loguj("1.Attachment: " + std::to_string(broj), Critical);
    } catch (const platform::Exception& e) {
        Loguj("Greska kod broja attachmenta: " + e.Message(), Critical);
    } catch (const std::exception& e) {
        Loguj("Greska kod broja attachmenta: " + std::string(e.what()), Critical);
    } catch (...) {
        Loguj("Nedefinisana greska kod broja attachmenta.", Critical);
    }

    NaGlavnoj([&] {
        const auto rezultat = ZatvoriSveSetove();
        if (!rezultat->DajUspeh()) Loguj("Osvezi konekcije: " + rezultat->DajPoruku(), Critical);
    });

    if (broj <= 20) return;
    try {
        moduli_.ObrisiAttachmente(program);
    } catch (const platform::Exception& e) {
        Loguj("Greska kod brisanja attachmenta: " + e.Message(), Critical);
    } catch (const std::exception& e) {
        Loguj("Greska kod brisanja attachmenta: " + std::string(e.what()), Critical);
    } catch (...) {
        Loguj("Nedefinisana greska kod brisanja attachmenta.", Critical);
    }
}
