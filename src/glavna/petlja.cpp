// The automatic loop: a chain of pool tasks, one link per step.
#include <utility>

#include "glavna/cuvano.h"
#include "glavna/glavna_forma.h"
#include "services/logging.h"
#include "services/logging_level.h"

namespace {

constexpr std::int64_t kPetMinuta = 5 * 60 * 1000;

}  // namespace

bool TGlavnaForma::Aktuelan(std::uint64_t lanac) const { return lanac_.load() == lanac && autoRunning_.load(); }

int TGlavnaForma::BrojZivihKarika() const {
    const std::lock_guard<std::mutex> lock(loopMutex_);
    return karike_;
}

// The wait's predicate reads atomics that change before this lock is taken, so a
// waiter either sees the change or is already waiting when the notification comes.
void TGlavnaForma::Probudi() {
    { const std::lock_guard<std::mutex> lock(waitMutex_); }
    waitCondition_.notify_all();
}

void TGlavnaForma::PokreniKariku(std::uint64_t lanac) {
    ++karike_;
    if (!Pokreni([this, lanac] { Karika(lanac); })) --karike_;
}

void TGlavnaForma::Karika(std::uint64_t lanac) {
    const bool dalje = IzvrsiOperaciju(lanac);
    const std::lock_guard<std::mutex> lock(loopMutex_);
    --karike_;
    if (dalje && Aktuelan(lanac) && !mustClose_ && !zatvaranje_) {
        PokreniKariku(lanac);
        return;
    }
    // A switch-on or a watchdog restart that came while this link still worked starts
    // its chain only now, so that the two never run side by side.
    if (autoRunning_ && lanac_ != lanac && !mustClose_ && !zatvaranje_) {
        pocetakLanca_ = Sada();
        PokreniKariku(lanac_);
    }
}

void TGlavnaForma::Korak(int operacija, const std::function<void()>& korak) {
    NaGlavnoj([&] { busy_ = true; });
    NaGlavnoj([&] { Promeni([&](StanjeForme& s) { s.dugmePodebljano[operacija] = true; }); });
    korak();
    NaGlavnoj([&] { busy_ = false; });
    NaGlavnoj([&] { Promeni([&](StanjeForme& s) { s.dugmePodebljano[operacija] = false; }); });
}

bool TGlavnaForma::IzvrsiOperaciju(std::uint64_t lanac) {
    bool dalje = false;
    Cuvano("IzvrsiOperaciju", [&] {
        std::unique_lock<std::mutex> posao(posao_);
        // The operation is read only once the gate is ours: a manual run that held it
        // has set it back to idle by then.
        if (Aktuelan(lanac)) {
            switch (operation_.load()) {
                case 0:
                    if (syncPossible_) Korak(0, [&] { SinhroStart(); });
                    break;
                case 1:
                    if (apiOk_ && syncPossible_) Korak(1, [&] { NovcanoStart(); });
                    break;
                case 2:
                    if (apiOk_) Korak(2, [&] { PazarStart(); });
                    break;
                case 3:
                    if (syncPossible_) Korak(3, [&] { StartVeresija(); });
                    break;
                default:
                    break;
            }
        }
        dalje = PromenaStanja(lanac, posao);
    });
    return dalje;
}

bool TGlavnaForma::PromenaStanja(std::uint64_t lanac, std::unique_lock<std::mutex>& posao) {
    bool dalje = false;
    Cuvano("Promena stanja", [&] {
        if (Aktuelan(lanac)) {
            NaGlavnoj([&] {
                operation_ = SledecaOperacija(operation_, apiOk_, pslPojedinacni_, pslPazar_, pslVeresija_);
            });
            NaGlavnoj([&] { ProveraPib(); });
            if (!apiOk_) NaGlavnoj([&] { operation_ = 0; });
            StatusAkoTreba();
            UiUpdejt();
            posao.unlock();

            std::chrono::milliseconds cekanje = podesavanja_.kratkaPauza;
            if (operation_ == 0) {
                const std::int64_t minuta = sinhroPauzaMinute_;
                cekanje = minuta > 0 ? podesavanja_.minut * minuta : std::chrono::milliseconds(0);
            }
            if (cekanje.count() > 0) {
                karikaCeka_ = true;
                std::unique_lock<std::mutex> wait(waitMutex_);
                waitCondition_.wait_for(wait, cekanje, [&] { return !Aktuelan(lanac) || zatvaranje_; });
                karikaCeka_ = false;
            }
        }
        if (Aktuelan(lanac) && !zatvaranje_) {
            if (mustClose_) return;
            posao.lock();
            NaGlavnoj([&] { ZabeleziOtkucaj(); });
            OsveziKonekcije();
            dalje = true;
            return;
        }
        NaGlavnoj([&] { operation_ = 4; });
        UiUpdejt();
    });
    return dalje;
}

void TGlavnaForma::StatusAkoTreba() {
    const auto granica = platform::DateTime::FromMilliseconds(Sada().Milliseconds() - kPetMinuta);
    {
        const std::lock_guard<std::mutex> lock(stanjeMutex_);
        if (stanje_.lastStatus && !(*stanje_.lastStatus < granica)) return;
    }
    Status();
    const auto sada = Sada();
    const std::lock_guard<std::mutex> lock(stanjeMutex_);
    stanje_.lastStatus = sada;
}

void TGlavnaForma::bxSinhroClick() {
    if (zatvaranje_ && !autoRunning_) return;  // a closing program starts no loop
    Loguj(autoRunning_ ? "TGlavnaForma::bxSinhroClick Zaustavi sinhro click!!!"
                       : "TGlavnaForma::bxSinhroClick Ukljuci sinhro click!!!",
          Info);
    const std::lock_guard<std::mutex> lock(loopMutex_);
    const bool ukljucen = !autoRunning_;
    autoRunning_ = ukljucen;
    ++lanac_;
    if (ukljucen) {
        // While a link of the old chain still works, it starts the new one as it ends.
        if (karike_ == 0) {
            pocetakLanca_ = Sada();
            PokreniKariku(lanac_);
        }
    } else {
        heartbeat_.reset();
    }
    Probudi();
    UiUpdejt();
}

void TGlavnaForma::ObrtSinhro() {
    NaGlavnoj([&] { bxSinhroClick(); });
}
