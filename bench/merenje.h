#pragma once
// What every benchmark program needs: its size from an environment setting, the
// seconds since a moment, and the median of repeated measures.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace merenje {

// The positive whole number in the environment setting ime, else podrazumevano.
inline int BrojIzOkruzenja(const char* ime, int podrazumevano) {
    const char* tekst = std::getenv(ime);
    const int broj = tekst ? std::atoi(tekst) : 0;
    return broj > 0 ? broj : podrazumevano;
}

inline double Sekunde(std::chrono::steady_clock::time_point od) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - od).count();
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double Medijana(std::vector<double> vrednosti) {
    if (vrednosti.empty()) return 0;
    std::sort(vrednosti.begin(), vrednosti.end());
    const std::size_t sredina = vrednosti.size() / 2;
    return vrednosti.size() % 2 ? vrednosti[sredina] : (vrednosti[sredina - 1] + vrednosti[sredina]) / 2;
}

}  // namespace merenje
