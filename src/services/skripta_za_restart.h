#pragma once
// The restart script (Sinhro.bat of the Windows installation): the places table names
// it, Sinhro.sh unless KOLVIRA_RESTART_SCRIPT says otherwise. A bare name or a relative
// path is taken from the folder it is started from: the start folder for the watchdog
// and the replication, the executable's folder for a broker's hard restart.
#include <string>

// The script's path when started from folder.
std::string PutanjaSkripteZaRestart(const std::string& folder);

// Starts the script without waiting, in its own folder. Empty when it started;
// otherwise the line that says why not, for the caller's log at level 3: prefiks, the
// reason and the script's path. Run as root, the file judged is the file that starts,
// whatever another user changes on its path meanwhile (services/pokreni_aplikaciju.h): a
// script that another user can change, itself or through a folder or link on its way,
// is not started, nor is one that the look cannot reach. Nor is a script built by this
// project that would refuse to run its restart program (services/program_za_restart.h):
// it says why only on its standard error, which no one reads. Never throws.
std::string PokreniSkriptuZaRestart(const std::string& folder, const std::string& prefiks);
