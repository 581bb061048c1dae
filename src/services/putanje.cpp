#include "services/putanje.h"

#include <filesystem>

std::string SpojiPutanju(const std::string& folder, const std::string& ime) {
    if (folder.empty() || (!ime.empty() && ime[0] == '/')) return ime;
    return folder.back() == '/' ? folder + ime : folder + "/" + ime;
}

bool PostojiFajl(const std::string& putanja) {
    std::error_code greska;
    return std::filesystem::is_regular_file(putanja, greska);
}
