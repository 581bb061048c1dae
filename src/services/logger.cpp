/*
 * Each logger takes the worker that is current at its construction and forwards every line to it,
 * so a later UnistiInstancu does not affect an existing logger.
 */
#include "services/logger.h"

TLogger::TLogger() : LogWorker(TLogWorker::DajInstancu()) {}

void TLogger::Zapisi(const std::string& tekst, int nivo, const std::string& fajl) const {
    LogWorker->Zapisi(tekst, nivo, fajl);
}
