#include "datamodules/provera_baze/dm_provera_baze_sinhro_restart.h"

#include <filesystem>

#include "platform/places.h"
#include "services/globalne_vrednosti.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "services/pokreni_aplikaciju.h"
#include "services/putanje.h"

void PokreniRestartSkriptu(const std::string& oznaka) {
    std::filesystem::path skripta = platform::Where(platform::Place::RestartScript);
    if (skripta.is_relative()) skripta = std::filesystem::path(START_DIR.Procitaj()) / skripta;
    const std::string folder = skripta.parent_path().string();
    const std::string fajl = skripta.filename().string();
    if (PostojiFajl(skripta.string())) {
        PokreniAplikaciju(folder, fajl);
    } else {
        Loguj("Sinhro_SinLog  Nema skripte za restart: " + skripta.string(), Critical);
    }
    Loguj(oznaka + "Restartujem program: " + fajl + " iz direktorijuma: " + folder, Critical);
}
