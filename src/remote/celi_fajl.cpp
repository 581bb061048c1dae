/*
 * Reads whole files at once and writes them through a temporary ".novi" file beside the target.
 * The stream is closed and its flush checked before the rename moves the new file into place.
 */
#include "remote/celi_fajl.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/exception.h"

std::optional<std::string> ProcitajAkoPostoji(const std::string& putanja) {
    std::ifstream ulaz(putanja, std::ios::binary);
    if (!ulaz) return std::nullopt;
    std::ostringstream sadrzaj;
    sadrzaj << ulaz.rdbuf();
    return sadrzaj.str();
}

void PisiFajl(const std::string& putanja, const std::string& sadrzaj) {
    const std::string privremeni = putanja + ".novi";
    {
        std::ofstream izlaz(privremeni, std::ios::binary | std::ios::trunc);
        izlaz << sadrzaj;
        if (!izlaz.flush()) throw platform::FileError("Ne mogu da upisem " + privremeni);
    }
    // The rename replaces any existing file at putanja.
    std::filesystem::rename(privremeni, putanja);
}
