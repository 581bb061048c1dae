#pragma once
// The statistics of a probe's continuous tests. Only the test's own thread writes it.
#include <cstdint>
#include <memory>
#include <vector>

#include "services/logger.h"

class TPingLog {
public:
    TPingLog();

    // A successful attempt of `ms` milliseconds.
    void Dodaj(unsigned ms);
    // A failed attempt.
    void DodajNeuspeh();

    std::unique_ptr<TLogger> Logger;
    std::vector<std::uint32_t> Uzorci;  // times of the successful attempts, in order
    std::uint32_t Broj = 0;             // attempts, successful and failed
    std::uint32_t Minimum = 999999;
    std::uint32_t Maksimum = 0;
};
