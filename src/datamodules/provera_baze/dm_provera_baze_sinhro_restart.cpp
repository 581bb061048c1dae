/*
 * Starts the restart script from the start folder and logs the restart at Critical level; a start
 * failure is logged first, with the reason given by the script runner.
 */
#include "datamodules/provera_baze/dm_provera_baze_sinhro_restart.h"

#include <filesystem>

#include "services/globalne_vrednosti.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "services/skripta_za_restart.h"

void PokreniRestartSkriptu(const std::string& oznaka) {
    const std::string startDir = START_DIR.Procitaj();
    const std::filesystem::path skripta(PutanjaSkripteZaRestart(startDir));
    // An empty string from the runner means the start succeeded.
    if (const std::string greska = PokreniSkriptuZaRestart(startDir, "Sinhro_SinLog  "); !greska.empty())
        Loguj(greska, Critical);
    // Logged whether or not the start failed.
    Loguj(oznaka + "Restartujem program: " + skripta.filename().string() +
              " iz direktorijuma: " + skripta.parent_path().string(),
          Critical);
}
