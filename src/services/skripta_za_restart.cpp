#include "services/skripta_za_restart.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/places.h"
#include "platform/root_only_path.h"
#include "services/pokreni_aplikaciju.h"
#include "services/program_za_restart.h"
#include "services/putanje.h"

namespace {

// Why the script would refuse to run its restart program, which it says only on its
// standard error, which no one reads when it is started from here; empty when it
// would run it. As the script: none found, or, run as root, one that another user can
// change, itself or through a folder or link on its way. It runs in its own folder.
std::string RazlogOdbijanja(const std::string& skripta, const std::string& tekst) {
    const std::optional<ProgramZaRestart> program =
        ProgramSkripte(tekst, std::filesystem::path(skripta).parent_path().string());
    if (!program) return {};
    if (program->program.empty())
        return "Skripta za restart se ne pokrece: " + skripta + " (kolvira-restart nije ni " + program->ugradjen +
               " ni na PATH-u)";
    if (::geteuid() != 0) return {};
    if (const std::string mesto = platform::PlaceAnotherUserCanChange(program->program); !mesto.empty())
        return "Skripta za restart se ne pokrece kao root: " + skripta + " pokrece " + program->program +
               " (drugi korisnik moze da menja " + mesto + ")";
    return {};
}

}  // namespace

std::string PutanjaSkripteZaRestart(const std::string& folder) {
    return SpojiPutanju(folder, platform::Where(platform::Place::RestartScript));
}

std::string PokreniSkriptuZaRestart(const std::string& folder, const std::string& prefiks) {
    const std::string putanja = PutanjaSkripteZaRestart(folder);
    const std::filesystem::path skripta(putanja);
    // Read from the very file that starts, so the program it is judged to run is that
    // file's.
    const IshodPokretanja ishod =
        PokreniAplikaciju(skripta.parent_path().string(), skripta.filename().string(),
                          [&putanja](const std::string& tekst) { return RazlogOdbijanja(putanja, tekst); });
    switch (ishod.vrsta) {
        case IshodPokretanja::Vrsta::Pokrenut:
            return {};
        case IshodPokretanja::Vrsta::NemaFajla:
            return prefiks + "Nema skripte za restart: " + putanja;
        case IshodPokretanja::Vrsta::NijeIzvrsan:
            return prefiks + "Skripta za restart nije izvrsna: " + putanja;
        case IshodPokretanja::Vrsta::TudjeMesto:
            // Run as root, a script that another user can change would run that user's
            // commands as root.
            return prefiks + "Skripta za restart se ne pokrece kao root: " + putanja + " (drugi korisnik moze da menja " +
                   ishod.greska + ")";
        case IshodPokretanja::Vrsta::Odbijen:
            return prefiks + ishod.greska;
        case IshodPokretanja::Vrsta::NijePokrenut:
            break;
    }
    return prefiks + "Skripta za restart se ne pokrece: " + putanja + " (" + ishod.greska + ")";
}
