// The heartbeat, the watchdog and the idle timer.
#include "glavna/glavna_forma.h"
#include "services/globalne_vrednosti.h"
#include "services/logging.h"
#include "services/logging_level.h"
#include "services/skripta_za_restart.h"

// The loop's switch changes under the same lock, so a link that ends just after the
// loop was switched off leaves no heartbeat behind for a later switch-on to judge by.
void TGlavnaForma::ZabeleziOtkucaj() {
    const std::lock_guard<std::mutex> lock(loopMutex_);
    if (autoRunning_ && !zatvaranje_) heartbeat_ = Sada();
}

void TGlavnaForma::StartTimers() {
    auto& glavna = platform::MainThread::Current();
    watchdogTimer_ = glavna.StartTimer(podesavanja_.watchdogInterval, [this] { WatchdogTimerTimer(); });
    zecTimer_ = glavna.StartTimer(podesavanja_.zecInterval, [this] { ZecTimerTimer(); });
}

// The chain is judged, not only the heartbeat: a chain with no live link is dead
// whatever its heartbeat says, and a link that waits out its pause is alive however
// old the heartbeat has grown meanwhile.
void TGlavnaForma::ProveraVreme() {
    Loguj("wd -- startovao ok 1 ", Debug);
    const std::lock_guard<std::mutex> lock(loopMutex_);
    if (!autoRunning_ || zatvaranje_) {
        Loguj("wd -- return ok zaustavljena je sinhro 1 ", Debug);
        return;
    }
    const platform::DateTime sada = Sada();
    const std::int64_t sati = sinhroWatchdogSati_;
    const auto granica = platform::DateTime::FromMilliseconds(sada.Milliseconds() - sati * 3600000);
    const platform::DateTime poslednjiZnak = heartbeat_ ? *heartbeat_ : pocetakLanca_;
    const bool nalaz = karike_ == 0 || (!karikaCeka_ && poslednjiZnak < granica);
    if (!nalaz) {
        Loguj("wd -- sve ok", Debug);
        return;
    }
    Loguj("WATCHDOG AKTIVAN", Critical);
    const int prethodni = watchdogCount_++;
    if (prethodni >= 2) {
        Loguj("WATCHDOG RESTARTUJE APLIKACIJU", Critical);
        // Every later finding tries again, and says again why it could not.
        if (const std::string greska = PokreniSkriptuZaRestart(START_DIR.Procitaj(), "WATCHDOG "); !greska.empty())
            Loguj(greska, Critical);
        return;
    }
    Loguj("WATCHDOG STARTUJEM THREAD", Critical);
    operation_ = 4;
    sinhroWatchdogSati_ = 1;
    ++lanac_;
    // A link that is stuck in its step hands over to the new chain when it returns.
    if (karike_ == 0) {
        pocetakLanca_ = sada;
        PokreniKariku(lanac_);
    }
}

void TGlavnaForma::ZecTimerTimer() {
    if (autoRunning_ || busy_ || zatvaranje_) return;
    // A link that ends after the loop was switched off may still hold the gate; its
    // refresh is enough for this round.
    std::unique_lock<std::mutex> posao(posao_, std::try_to_lock);
    if (!posao) return;
    OsveziKonekcije();
    StatusAkoTreba();
}
