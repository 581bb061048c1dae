/*
 * Defines the process-wide values with their starting values, and the mutex-guarded text holder
 * whose reads return a copy taken under the lock.
 */
#include "services/globalne_vrednosti.h"

#include <filesystem>
#include <system_error>

namespace {

std::string TekuciFolder() {
    std::error_code greska;
    const auto folder = std::filesystem::current_path(greska);
    // An unreadable current folder gives an empty START_DIR rather than an exception during static
    // initialisation.
    return greska ? std::string() : folder.string();
}

}  // namespace

std::string DeljeniTekst::Procitaj() const {
    std::lock_guard lock(brava_);
    return tekst_;
}

void DeljeniTekst::Postavi(std::string tekst) {
    std::lock_guard lock(brava_);
    tekst_ = std::move(tekst);
}

std::atomic<int> SIFRA_MAGACINA{0};
std::atomic<int> IDBAZE{0};
std::atomic<int> GODINA{0};
std::atomic<int> StaraSinhronizacija{0};
std::atomic<std::int64_t> Kurs{10000};
DeljeniTekst START_DIR{TekuciFolder()};
DeljeniTekst TekstMagacina{"-1"};
