#pragma once
// Archiving of the older daily logs into "stariLogovi.7z" in the log folder. Runs on a
// thread of its own, without the write lock, so no log call ever waits for 7za.
#include <chrono>
#include <string>

struct PodesavanjaArhive {
    std::string program;  // the 7-Zip program, found on PATH
    std::chrono::milliseconds cekanje{300000};
};

// The 7-Zip program of the places table, waited for up to 5 minutes.
PodesavanjaArhive PodrazumevanaArhiva();

// Hands every "*.log" file of logFolder except those of danas ("dd-mm-yyyy") to 7za
// and deletes exactly those files once it exited with status 0. Never throws.
void ArhivirajStareLogove(const std::string& logFolder, const std::string& danas, const PodesavanjaArhive& podesavanja);
