/*
 * Logging helpers for the data modules: a caught error at Critical level, a line gated on the
 * debug marker file, and a date for log lines.
 */
#include "datamodules/zapis.h"

#include "platform/caught_error.h"
#include "services/procesne_vrednosti.h"
#include "services/putanje.h"

void ZapisiUhvacenu(const std::string& prefiks, const std::string& bezPoruke) {
    Loguj(platform::DescribeCurrentError().Described(prefiks, prefiks, bezPoruke), Critical);
}

void ZapisiAkoDebug(const std::string& poruka, LoggingLevel nivo) {
    if (PostojiFajl(DebugFajl())) Loguj(poruka, nivo);
}

std::string DatumZaLog(platform::DateTime dan) {
    std::string separator = "/";
    // The separator is the first character of the short date format that is not d, m or y:
    // "dd.mm.yyyy" gives "mm.dd.yyyy"; a format of those letters alone keeps "/".
    for (const char c : platform::ShortDateFormat()) {
        if (c == 'd' || c == 'm' || c == 'y') continue;
        separator = std::string(1, c);
        break;
    }
    return platform::FormatDateTime("mm" + separator + "dd" + separator + "yyyy", dan);
}
