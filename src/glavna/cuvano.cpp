/*
 * Runs a callback and turns any exception it throws into one Critical log line, numbered prviBroj
 * plus the caught error's kind, then returns false. A ShutdownError returns false without writing
 * a line.
 */
#include "glavna/cuvano.h"

#include <exception>

#include "platform/exception.h"
#include "platform/main_thread.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "platform/caught_error.h"

bool Cuvano(const std::string& ime, const std::function<void()>& fn, int prviBroj) {
    const auto linija = [&](int pomak, const std::string& tekst) {
        Loguj(ime + " " + std::to_string(prviBroj + pomak) + " = " + tekst, Critical);
    };
    try {
        fn();
        return true;
    } catch (const platform::ShutdownError&) {
        return false;
    } catch (...) {
        const platform::CaughtError greska = platform::DescribeCurrentError();
        linija(static_cast<int>(greska.kind), greska.TextOr("nedefinisana greska"));
    }
    return false;
}
