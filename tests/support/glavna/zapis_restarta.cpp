/*
 * Concatenates every file in the log folder whose name begins with "Sinhro ", in sorted path
 * order; a missing folder or a listing error stops the listing and returns what was read so far,
 * possibly empty.
 */
#include "support/glavna/zapis_restarta.h"

#include <filesystem>
#include <set>

#include "support/temp_folder.h"

namespace glavna_test {

std::string ZapisRestarta(const std::string& logFolder) {
    std::set<std::string> fajlovi;
    std::error_code greska;
    for (std::filesystem::directory_iterator it(logFolder, greska), kraj; !greska && it != kraj; it.increment(greska)) {
        if (it->path().filename().string().rfind("Sinhro ", 0) == 0) fajlovi.insert(it->path().string());
    }
    std::string zapis;
    for (const std::string& fajl : fajlovi) zapis += test_support::ReadFile(fajl);
    return zapis;
}

}  // namespace glavna_test
