#pragma once
// One line of the data modules into the program's central log.
#include <string>

#include "services/logging.h"
#include "services/logging_level.h"
#include "services/procesne_vrednosti.h"

inline void Zapisi(const std::string& poruka, LoggingLevel nivo) { UpisiLog(LogFajl(), poruka, 2, "", nivo); }
