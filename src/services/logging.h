#pragma once
// The central log calls and the debug call. None ever throws to its caller.
#include <string>

#include "services/logging_level.h"

// Writes poruka (ANSI bytes) at nivo into the daily file that logFajl names, then, when
// not empty, the UTF-8 dodatniTekst converted to the ANSI code page as a second line.
// The third argument is not read; callers pass 2.
void UpisiLog(const std::string& logFajl, const std::string& poruka, int, const std::string& dodatniTekst, int nivo);

// One line at nivo into the program's central log: the daily file of LogFajl().
void Loguj(const std::string& poruka, int nivo);

// While a file exists at DebugFajl(): poruka + " " + date and time at level 3 into the
// central log's daily file.
void UpisiDebugLog(const std::string& poruka);
