#pragma once
// One line of the data modules into the program's central log.
#include <string>

#include "services/logging.h"
#include "services/logging_level.h"
#include "services/procesne_vrednosti.h"

inline void Zapisi(const std::string& poruka, LoggingLevel nivo) { UpisiLog(LogFajl(), poruka, 2, "", nivo); }

// Inside a catch block: one level-3 line, the prefix followed by the caught error's
// text, or bezPoruke for an error that carries none.
void ZapisiUhvacenu(const std::string& prefiks, const std::string& bezPoruke);
