/*
 * Joins paths POSIX-style and Windows-style, and tests for a regular file.
 */
#include "services/putanje.h"

#include <filesystem>

#include "platform/exception.h"

std::string SpojiPutanju(const std::string& folder, const std::string& ime) {
    if (folder.empty() || (!ime.empty() && ime[0] == '/')) return ime;
    return folder.back() == '/' ? folder + ime : folder + "/" + ime;
}

bool PostojiFajl(const std::string& putanja) {
    std::error_code greska;
    // The error_code overload does not throw: a missing file or a failed stat gives false.
    return std::filesystem::is_regular_file(putanja, greska);
}

namespace {

bool ImaNedozvoljenZnak(const std::string& deo) {
    for (const unsigned char znak : deo) {
        if (znak < 32 || znak == '"' || znak == '<' || znak == '>' || znak == '|') return true;
    }
    return false;
}

// Called only after ime was checked non-empty, so ime[0] exists; "C:x" counts through its ':' at
// index 1.
bool JeApsolutan(const std::string& ime) { return ime[0] == '\\' || ime[0] == '/' || (ime.size() > 1 && ime[1] == ':'); }

}  // namespace

std::string SpojiWindowsPutanju(const std::string& folder, const std::string& ime) {
    if (folder.empty()) return ime;
    if (ime.empty()) return folder;
    // Checked before the rooted test, so "C:\\a|b" throws even though it would stand alone.
    if (ImaNedozvoljenZnak(folder) || ImaNedozvoljenZnak(ime)) {
        throw platform::Exception("Illegal characters in path: " + folder + ime);
    }
    if (JeApsolutan(ime)) return ime;
    const char poslednji = folder.back();
    // A drive folder joins without a separator: "C:" and "x" give "C:x".
    if (poslednji == '\\' || poslednji == '/' || poslednji == ':') return folder + ime;
    return folder + "\\" + ime;
}
