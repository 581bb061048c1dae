#include "services/skripta_za_restart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/places.h"
#include "platform/root_only_path.h"
#include "services/pokreni_aplikaciju.h"
#include "services/putanje.h"

std::string PutanjaSkripteZaRestart(const std::string& folder) {
    return SpojiPutanju(folder, platform::Where(platform::Place::RestartScript));
}

std::string PokreniSkriptuZaRestart(const std::string& folder, const std::string& prefiks) {
    const std::string putanja = PutanjaSkripteZaRestart(folder);
    // Run as root, a script that another user can change would run that user's
    // commands as root.
    struct stat stanje {};
    if (::geteuid() == 0 && ::lstat(putanja.c_str(), &stanje) == 0) {
        if (const std::string mesto = platform::PlaceAnotherUserCanChange(putanja); !mesto.empty())
            return prefiks + "Skripta za restart se ne pokrece kao root: " + putanja + " (drugi korisnik moze da menja " +
                   mesto + ")";
    }
    const std::filesystem::path skripta(putanja);
    const IshodPokretanja ishod = PokreniAplikaciju(skripta.parent_path().string(), skripta.filename().string());
    switch (ishod.vrsta) {
        case IshodPokretanja::Vrsta::Pokrenut:
            return {};
        case IshodPokretanja::Vrsta::NemaFajla:
            return prefiks + "Nema skripte za restart: " + putanja;
        case IshodPokretanja::Vrsta::NijeIzvrsan:
            return prefiks + "Skripta za restart nije izvrsna: " + putanja;
        case IshodPokretanja::Vrsta::NijePokrenut:
            break;
    }
    return prefiks + "Skripta za restart se ne pokrece: " + putanja + " (" + ishod.greska + ")";
}
