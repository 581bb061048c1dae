#include "datamodules/zapis.h"

#include <exception>

#include "platform/exception.h"
#include "services/putanje.h"

void ZapisiUhvacenu(const std::string& prefiks, const std::string& bezPoruke) {
    try {
        throw;
    } catch (const platform::Exception& e) {
        Zapisi(prefiks + e.Message(), Critical);
    } catch (const std::exception& e) {
        Zapisi(prefiks + e.what(), Critical);
    } catch (...) {
        Zapisi(bezPoruke, Critical);
    }
}

void ZapisiAkoDebug(const std::string& poruka, LoggingLevel nivo) {
    if (PostojiFajl(DebugFajl())) Zapisi(poruka, nivo);
}

std::string DatumZaLog(platform::DateTime dan) {
    std::string separator = "/";
    for (const char c : platform::ShortDateFormat()) {
        if (c == 'd' || c == 'm' || c == 'y') continue;
        separator = std::string(1, c);
        break;
    }
    return platform::FormatDateTime("mm" + separator + "dd" + separator + "yyyy", dan);
}
