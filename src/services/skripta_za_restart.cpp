#include "services/skripta_za_restart.h"

#include <filesystem>

#include "platform/places.h"
#include "services/pokreni_aplikaciju.h"
#include "services/putanje.h"

std::string PutanjaSkripteZaRestart(const std::string& folder) {
    return SpojiPutanju(folder, platform::Where(platform::Place::RestartScript));
}

std::string PokreniSkriptuZaRestart(const std::string& folder, const std::string& prefiks) {
    const std::string putanja = PutanjaSkripteZaRestart(folder);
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
