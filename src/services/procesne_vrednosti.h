#pragma once
// Process-wide values that the logging and the error dumps read. They are set when
// the program loads, from this executable's path (/proc/self/exe) and the folder that
// is current then; the shell and the tests may set them again before anything logs.
#include <string>

// The executable's full path with its extension replaced by ".log" (appended when it
// has none), e.g. "/opt/drelmo/r42/pKolvira.log".
std::string LogFajl();
// The same with ".log1": where the error dumps move a central log that grew too big.
std::string LogFajlBackup();
// The folder current at load, then "/debug.txt": debug lines are written while it exists.
std::string DebugFajl();
// "Vivazavova".
std::string NazivServisa();

// Recomputes the values from an executable path and a current folder.
void PostaviProcesneVrednosti(const std::string& putanjaPrograma, const std::string& tekuciFolder);
