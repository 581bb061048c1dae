#include "glavna/cuvano.h"

#include <exception>

#include "platform/exception.h"
#include "platform/main_thread.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "services/procesne_vrednosti.h"

bool Cuvano(const std::string& ime, const std::function<void()>& fn, int prviBroj) {
    const auto linija = [&](int pomak, const std::string& tekst) {
        UpisiLog(LogFajl(), ime + " " + std::to_string(prviBroj + pomak) + " = " + tekst, 2, "", Critical);
    };
    try {
        fn();
        return true;
    } catch (const platform::ShutdownError&) {
        return false;
    } catch (const platform::Exception& e) {
        linija(0, e.Message());
    } catch (const std::exception& e) {
        linija(1, e.what());
    } catch (...) {
        linija(2, "nedefinisana greska");
    }
    return false;
}
