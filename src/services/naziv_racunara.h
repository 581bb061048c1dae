#pragma once
// This computer's name: the COMPUTERNAME setting when it is there (the name the
// original read), else the host name.
#include <string>

std::string NazivRacunara();
