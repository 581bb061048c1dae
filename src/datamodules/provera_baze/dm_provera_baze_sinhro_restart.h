#pragma once
// The restart script that the status query starts when it cannot read the replication
// positions (Sinhro.bat of the Windows installation). The places table names it: a bare
// name or a relative path is taken from the start folder.
#include <string>

// Starts the script without waiting and writes oznaka + "Restartujem program: ..." into
// the log; a script that is missing, not executable or does not start is logged first,
// with the reason. Never throws.
void PokreniRestartSkriptu(const std::string& oznaka);
