// Manual runs, the loop switch's unlock, the tray and the closing.
#include "glavna/cuvano.h"
#include "glavna/glavna_forma.h"
#include "platform/last_resort.h"
#include "services/logging.h"
#include "services/logging_level.h"

bool TGlavnaForma::Pokreni(std::function<void()> fn) {
    {
        const std::lock_guard<std::mutex> lock(zadaciMutex_);
        ++zadaci_;
    }
    const auto gotov = [this] {
        const std::lock_guard<std::mutex> lock(zadaciMutex_);
        if (--zadaci_ == 0) zadaciGotovi_.notify_all();
    };
    const bool prihvacen = pool_.Run([fn = std::move(fn), gotov] {
        platform::RunGuarded("task", fn);
        gotov();
    });
    if (!prihvacen) gotov();
    return prihvacen;
}

bool TGlavnaForma::ZavrsiZadatke() {
    constexpr std::chrono::seconds kPosleDrugogZahteva(2);
    const auto rok = std::chrono::steady_clock::now() +
                     (gasiOdmah_ ? std::chrono::milliseconds(kPosleDrugogZahteva) : podesavanja_.cekanjeZadataka);
    if (!CekajZadatke(rok)) return false;
    if (!moduli_.ZecPokrenut()) return true;
    // The broker's requests taken before the stop end with their replies, which need the
    // connection; one still running at the deadline ends with the process.
    if (!moduli_.SacekajZahteve(rok)) return false;
    moduli_.ZaustaviDrelmo();
    return true;
}

bool TGlavnaForma::CekajZadatke(std::optional<std::chrono::steady_clock::time_point> rok) {
    std::unique_lock<std::mutex> lock(zadaciMutex_);
    const auto gotovi = [this] { return zadaci_ == 0; };
    if (rok) return zadaciGotovi_.wait_until(lock, *rok, gotovi);
    zadaciGotovi_.wait(lock, gotovi);
    return true;
}

void TGlavnaForma::RucnoPokretanje(int operacija) {
    // The buttons are disabled then; a click that was already queued changes nothing.
    if (busy_ || autoRunning_ || zatvaranje_) return;
    busy_ = true;
    PostaviDugmad();
    Promeni([](StanjeForme& s) { s.bxSinhroOmogucen = false; });
    operation_ = operacija;
    UiUpdejt();
    const bool pokrenut = Pokreni([this, operacija] {
        // The gate stays ours until the operation is idle again, so a chain that a
        // remote switch-on started meanwhile never runs this run's operation.
        const std::lock_guard<std::mutex> posao(posao_);
        switch (operacija) {
            case 0: SinhroStart(); break;
            case 1: NovcanoStart(); break;
            case 2: PazarStart(); break;
            default: StartVeresija(); break;
        }
        Cuvano("UiUpdejt", [&] {
            NaGlavnoj([&] {
                busy_ = false;
                operation_ = 4;
                UiUpdejt();
            });
        });
    });
    if (!pokrenut) {
        busy_ = false;
        operation_ = 4;
        UiUpdejt();
    }
}

void TGlavnaForma::sbStatusnaDblClick() {
    Promeni([](StanjeForme& s) { s.bxSinhroOmogucen = !s.bxSinhroOmogucen; });
}

void TGlavnaForma::ApplicationEvents1Minimize() {
    Promeni([](StanjeForme& s) {
        s.prozorVidljiv = false;
        s.ikonaVidljiva = true;
    });
}

void TGlavnaForma::TrayIcon1DblClick() {
    Promeni([](StanjeForme& s) { s.ikonaVidljiva = false; });
    if (closeRequested_ != 0) return;
    Promeni([](StanjeForme& s) { s.prozorVidljiv = true; });
}

void TGlavnaForma::btnZatvoriClick() {
    closeRequested_ = 1;
    Loguj("TGlavnaForma::btnZatvoriClick Zatvori click!!!", Info);
    prozor_.Zatvori();
}

void TGlavnaForma::FormShow() {
    if (!mustClose_) return;
    closeRequested_ = 1;
    prozor_.Zatvori();
}

void TGlavnaForma::FormActivate() {
    if (mustClose_) {
        closeRequested_ = 1;
        prozor_.Zatvori();
        return;
    }
    if (activatedOnce_) return;
    activatedOnce_ = true;
    ApplicationEvents1Minimize();
}

bool TGlavnaForma::FormClose() {
    TrayIcon1DblClick();
    if (closeRequested_ == 0) {
        ApplicationEvents1Minimize();
        return false;
    }
    if (autoRunning_ || busy_) {
        prozor_.Poruka("Zaustavite sinhronizaciju pre zatvaranja.");
        // Forgotten, so that the title bar hides again and the tray shows the window.
        closeRequested_ = 0;
        return false;
    }
    if (PosaoUToku()) {
        // The switched-off loop's last link is still at work: the close waits for it as
        // a request to end does, and a second one ends at once. Queued, so that the
        // close that follows the link does not come back into this one.
        platform::MainThread::Current().Queue([this] { ZatvoriNaZahtev(); });
        return false;
    }
    ZavrsiZatvaranje();
    return true;
}

// Takes no more work and ends the event loop; the program entry then waits for the
// tasks and releases the log worker last.
void TGlavnaForma::ZavrsiZatvaranje() {
    // A refused start closes from the start-up and again at the first show, and a second
    // request to end may come after the close: the closing runs once.
    if (zatvorena_.exchange(true)) return;
    zatvaranje_ = true;
    Probudi();
    auto& glavna = platform::MainThread::Current();
    for (const auto tajmer : {watchdogTimer_, zecTimer_, krajTimer_})
        if (tajmer != 0) glavna.StopTimer(tajmer);
    watchdogTimer_ = zecTimer_ = krajTimer_ = 0;
    // The broker client closes after the requests it has taken (ZavrsiZadatke).
    if (moduli_.ZecPokrenut()) moduli_.ZaustaviPrijemZahteva();
    {
        const std::lock_guard<std::mutex> lock(loopMutex_);
        heartbeat_.reset();
    }
    Loguj("Gasim aplikaciju pkolvira.", Info);
    prozor_.Zavrsi();
}

void TGlavnaForma::ZatvoriNaZahtev() {
    if (zahtevZaKraj_.exchange(true)) {
        Loguj("Drugi zahtev za gasenje, gasim odmah.", Info);
        gasiOdmah_ = true;
        ZavrsiZatvaranje();
        return;
    }
    Loguj("Zahtev za gasenje: cekam da se zavrsi zapoceti posao.", Info);
    // From now on a request stays queued at the broker for the next run.
    if (moduli_.ZecPokrenut()) moduli_.ZaustaviPrijemZahteva();
    if (autoRunning_) bxSinhroClick();
    zatvaranje_ = true;
    Probudi();
    ProveriZahtevZaKraj();
}

bool TGlavnaForma::PosaoUToku() const { return busy_ || LanacZiv(); }

void TGlavnaForma::ProveriZahtevZaKraj() {
    if (PosaoUToku()) {
        if (krajTimer_ == 0)
            krajTimer_ = platform::MainThread::Current().StartTimer(std::chrono::milliseconds(100),
                                                                    [this] { ProveriZahtevZaKraj(); });
        return;
    }
    if (krajTimer_ != 0) platform::MainThread::Current().StopTimer(krajTimer_);
    krajTimer_ = 0;
    closeRequested_ = 1;
    prozor_.Zatvori();
}
