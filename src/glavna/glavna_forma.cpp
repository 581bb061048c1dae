/*
 * Holds the window controller's shared helpers. These are the loop's choice of its next operation
 * and the status-panel names, the construction and teardown that wait for the pool tasks, the log
 * line that may also go to the broker, and state changes made under a lock and then redrawn. The
 * button updates are marshalled to the main thread, and NapredakForme turns progress calls into
 * those same state changes.
 */
#include "glavna/glavna_forma.h"

#include <utility>

#include "glavna/cuvano.h"
#include "paketi/zec/drelmo_zec.h"
#include "paketi/zec/zec.h"
#include "services/logging.h"
#include "services/procesne_vrednosti.h"

// Each case falls through to the next, so an operation whose flag is off is skipped. For example,
// with posle 0, apiOk true, pslPojedinacni false and pslPazar true, the result is 2. When apiOk is
// false, or no later flag is set, the result is 0 (synchronisation).
int SledecaOperacija(int posle, bool apiOk, bool pslPojedinacni, bool pslPazar, bool pslVeresija) {
    switch (posle) {
        case 0:
            if (!apiOk) return 0;
            if (pslPojedinacni) return 1;
            [[fallthrough]];
        case 1:
            if (pslPazar) return 2;
            [[fallthrough]];
        case 2:
            if (pslVeresija) return 3;
            return 0;
        default:
            return 0;
    }
}

const char* NazivOperacije(int operacija) {
    switch (operacija) {
        case 0: return "Sinhronizacija";
        case 1: return "Pojedinacni";
        case 2: return "Pazar";
        case 3: return "Veresija";
        default: return "Zaustavljeno";
    }
}

TGlavnaForma::TGlavnaForma(ModuliForme& moduli, ProzorForme& prozor, platform::TaskPool& pool,
                           PodesavanjaForme podesavanja)
    : moduli_(moduli), prozor_(prozor), pool_(pool), podesavanja_(std::move(podesavanja)), cxPB_(*this) {}

// CekajZadatke with no deadline blocks until the task counter reaches zero, however long that
// takes.
TGlavnaForma::~TGlavnaForma() {
    PostaviLjusku(nullptr);
    // The tasks reach this object until they end.
    CekajZadatke(std::nullopt);
}

// A failure line also goes live to the operators while the broker is up; the send runs
// on a task so that the main thread never waits for the broker.
void TGlavnaForma::Loguj(const std::string& poruka, int nivo) {
    ::Loguj(poruka, nivo);
    // Only Critical lines are sent, and only while the broker client is started and connected. The
    // message is captured by value because the task outlives this call.
    if (nivo == Critical && moduli_.ZecPokrenut() && TZec::Konektovan())
        Pokreni([poruka, nivo] { TZec::PosaljiLiveLog(poruka, nivo, NaRezultatuSlanja); });
}

void TGlavnaForma::NaGlavnoj(const std::function<void()>& fn) { platform::MainThread::Current().Synchronize(fn); }

// The lock covers only the change and the copy; the window is redrawn from the copy after the lock
// is released.
void TGlavnaForma::Promeni(const std::function<void(StanjeForme&)>& promena) {
    StanjeForme kopija;
    {
        const std::lock_guard<std::mutex> lock(stanjeMutex_);
        promena(stanje_);
        kopija = stanje_;
    }
    prozor_.Osvezi(kopija);
}

StanjeForme TGlavnaForma::Snimak() const {
    const std::lock_guard<std::mutex> lock(stanjeMutex_);
    return stanje_;
}

void TGlavnaForma::PostaviDugmad() {
    // The buttons are enabled only when no manual run is busy and the automatic loop is off.
    const bool omoguceno = !busy_ && !autoRunning_;
    Promeni([&](StanjeForme& s) { s.dugmeOmoguceno = {omoguceno, omoguceno, omoguceno, omoguceno}; });
}

void TGlavnaForma::PostaviDugmeSinhro() {
    const bool radi = autoRunning_;
    Promeni([&](StanjeForme& s) {
        s.bxSinhroNatpis = radi ? "Zaustavi sinhro" : "Pokreni sinhro";
        s.bxSinhroBoja = radi ? kBojaZaustavi : kBojaPokreni;
    });
}

void TGlavnaForma::UiUpdejt() {
    Cuvano("UiUpdejt", [&] {
        NaGlavnoj([&] {
            PostaviDugmad();
            PostaviDugmeSinhro();
            // An operation_ of 4 (idle) falls to the default case and shows "Zaustavljeno".
            const std::string tekst = NazivOperacije(operation_);
            Promeni([&](StanjeForme& s) { s.panel2 = tekst; });
        });
    });
}

void NapredakForme::SetMaximum(int maximum) {
    forma_.Promeni([&](StanjeForme& s) { s.napredakMax = maximum; });
}

void NapredakForme::SetPosition(int position) {
    forma_.Promeni([&](StanjeForme& s) { s.napredakPozicija = position; });
}

// Reads the position back from a locked snapshot of the state.
int NapredakForme::Position() const { return forma_.Snimak().napredakPozicija; }
