#pragma once
// Who this installation is: computer, shop, installation GUID, program versions,
// base folder, whether it may synchronise, and its IPv4 addresses.
#include <string>
#include <vector>

struct TCompInfo {
    std::string NazivRacunara;
    std::string Magacin;
    std::string Pib;
    std::string Guid;
    std::string VerzijaMp;
    std::string VerzijaSinhro;
    std::string BazniFolder;
    bool SinhroDozvoljen = false;
    std::vector<std::string> IpAdrese;
};
