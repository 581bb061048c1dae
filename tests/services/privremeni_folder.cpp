/*
 * Test helpers that undo their own changes: a fresh temporary folder removed with all its content
 * on destruction, a change of the current folder reversed by the destructor, an environment
 * setting restored or removed on destruction, and a reader of a whole file.
 */
#include "privremeni_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace test_services {

PrivremeniFolder::PrivremeniFolder() {
    std::string uzorak = (std::filesystem::temp_directory_path() / "kolvira-services-XXXXXX").string();
    std::vector<char> bafer(uzorak.begin(), uzorak.end());
    bafer.push_back('\0');
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy
    // of the pattern.
    if (mkdtemp(bafer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    putanja_ = bafer.data();
}

PrivremeniFolder::~PrivremeniFolder() {
    std::error_code greska;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(putanja_, greska);
}

void PrivremeniFolder::Upisi(const std::string& ime, const std::string& sadrzaj) const {
    const std::filesystem::path putanja = Fajl(ime);
    std::filesystem::create_directories(putanja.parent_path());
    std::ofstream izlaz(putanja, std::ios::binary | std::ios::trunc);
    izlaz << sadrzaj;
    if (!izlaz) throw std::runtime_error("cannot write " + putanja.string());
}

TekuciFolder::TekuciFolder(const std::string& folder)
    : prethodni_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(folder);
}

TekuciFolder::~TekuciFolder() {
    std::error_code greska;
    std::filesystem::current_path(prethodni_, greska);
}

Okruzenje::Okruzenje(std::string ime, const std::string& vrednost) : ime_(std::move(ime)) {
    const char* prethodna = std::getenv(ime_.c_str());
    // Whether the variable existed decides, on destruction, between restoring its old value and
    // removing it.
    bilaJe_ = prethodna != nullptr;
    if (bilaJe_) prethodna_ = prethodna;
    setenv(ime_.c_str(), vrednost.c_str(), 1);
}

Okruzenje::~Okruzenje() {
    if (bilaJe_) {
        setenv(ime_.c_str(), prethodna_.c_str(), 1);
    } else {
        unsetenv(ime_.c_str());
    }
}

std::string ProcitajFajl(const std::string& putanja) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream ulaz(putanja, std::ios::binary);
    std::ostringstream sadrzaj;
    sadrzaj << ulaz.rdbuf();
    return sadrzaj.str();
}

}  // namespace test_services
