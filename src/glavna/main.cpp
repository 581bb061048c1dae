// Program entry: the process-wide set-up, then the windowed or the headless form.
// The window needs a display; "--headless" asks for the headless form wherever the
// program runs.
#include <cstdlib>
#include <string>
#include <vector>

#include "glavna/pokretanje.h"
#include "glavna/signali.h"
#include "platform/last_resort.h"
#include "platform/places.h"
#include "services/log_worker.h"
#include "services/logging.h"
#include "services/logging_level.h"

namespace {

bool Postavljeno(const char* ime) {
    const char* vrednost = std::getenv(ime);
    return vrednost != nullptr && *vrednost != '\0';
}

bool ImaEkran() { return Postavljeno("DISPLAY") || Postavljeno("WAYLAND_DISPLAY") || Postavljeno("QT_QPA_PLATFORM"); }

}  // namespace

int main(int argc, char** argv) {
    // The first argument other than "--headless" is the base folder ("--" and the folder).
    bool bezProzora = false;
    std::vector<std::string> argumenti;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--headless") bezProzora = true;
        else argumenti.emplace_back(argv[i]);
    }
    platform::SetProgramArguments(argumenti);
    platform::SetLastResortReporter([](std::string_view gde, std::string_view tekst) {
        Loguj("Neuhvacena greska (" + std::string(gde) + "): " + std::string(tekst), Critical);
    });
    // Before any thread starts, Qt's included.
    BlokirajSignaleZaKraj();

    const int izlaz = bezProzora || !ImaEkran() ? PokreniBezProzora() : PokreniSaProzorom(argv[0]);
    // Last, so that everything before could still log.
    TLogWorker::UnistiInstancu();
    return izlaz;
}
