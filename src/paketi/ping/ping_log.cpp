/*
 * Successes update the minimum, maximum and sample list; failures only count as attempts.
 */
#include "paketi/ping/ping_log.h"

TPingLog::TPingLog() : Logger(std::make_unique<TLogger>()) {}

void TPingLog::Dodaj(unsigned ms) {
    if (ms < Minimum) Minimum = ms;
    if (ms > Maksimum) Maksimum = ms;
    Uzorci.push_back(ms);
    ++Broj;
}

void TPingLog::DodajNeuspeh() { ++Broj; }
