#pragma once
// The restart program that a restart script built by this project (Sinhro.sh) will run:
// the file whose path the build fixed in the script's line built='...' when it can be
// run, else kolvira-restart on the PATH, chosen here as the script chooses it, so that
// the program can say why the script would refuse before it starts it. A script without
// that line (a technician's own) tells nothing of what it runs.
#include <optional>
#include <string>

struct ProgramZaRestart {
    std::string ugradjen;  // the path fixed in the script
    std::string program;   // the file the script will run; empty when there is none
};

// From the script's text (its first bytes will do) and the folder it is started in,
// where it looks up a relative folder of the PATH; none when the script is not one this
// project built.
std::optional<ProgramZaRestart> ProgramSkripte(const std::string& tekst, const std::string& folder);
