#include "services/pokreni_aplikaciju.h"

#include "services/helper.h"

void PokreniAplikaciju(const std::string& folder, const std::string& fajl) {
    try {
        THelper helper;
        helper.PokreniProgram(folder, fajl);
    } catch (...) {
        // The callers go on whether the program started or not.
    }
}
