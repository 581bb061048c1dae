#pragma once
// The line of a caught error in the data modules' central log.
#include <string>

#include "platform/date_time.h"
#include "services/logging.h"
#include "services/logging_level.h"

// Inside a catch block: one level-3 line, the prefix followed by the caught error's
// text, or bezPoruke for an error that carries none.
void ZapisiUhvacenu(const std::string& prefiks, const std::string& bezPoruke);

// A line written only while the debug marker (DebugFajl) exists, as it stands: no date
// is added, unlike UpisiDebugLog.
void ZapisiAkoDebug(const std::string& poruka, LoggingLevel nivo);

// A day as "mm/dd/yyyy" with the regional date separator (that of ShortDateFormat), as
// the log lines of the uploads write it.
std::string DatumZaLog(platform::DateTime dan);
