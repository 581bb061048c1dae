#pragma once
// What every benchmark program needs: its size from an environment setting, and the
// seconds since a moment.
#include <chrono>
#include <cstdlib>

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

}  // namespace merenje
