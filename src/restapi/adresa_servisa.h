#pragma once
// Where the central synchronisation service is: "http://" + host + ":" + port, the host
// and port read from confQV.json ("udaljeno": "sinhroApi", "sinhroApiPort") at every
// call, so that a changed file takes effect with the next request.
#include <string>

#include "services/helper.h"

namespace restapi {

// Reads the host, then the port, and only then looks at the two results: a failure
// carries the host's message when both reads failed.
TRezultat<std::string> AdresaServisa(THelper& helper);

}  // namespace restapi
