/*
 * Every override records its name under one mutex. The job methods go through Posao, which counts
 * how many jobs run at once, blocks a held job until Pusti empties the held set, and otherwise
 * sleeps briefly so that overlaps show. The query methods return fixed values or the public fields
 * and callbacks a test sets. The broker methods reach the real client only when praviZec is set.
 */
#include "support/glavna/moduli_zapis.h"

#include <algorithm>
#include <thread>

#include "datamodules/progress_bar.h"
#include "paketi/zec/drelmo_zec.h"
#include "platform/main_thread.h"

namespace glavna_test {

void ModuliZapis::Zadrzi(const std::string& posao) {
    const std::lock_guard<std::mutex> lock(mutex_);
    zadrzani_.insert(posao);
}

void ModuliZapis::Pusti() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        zadrzani_.clear();
    }
    // Waiters are woken after the lock is released and recheck their predicate, so a job named
    // again by a later Zadrzi before it wakes keeps waiting.
    pusten_.notify_all();
}

void ModuliZapis::Zapisi(const std::string& ime) {
    const std::lock_guard<std::mutex> lock(mutex_);
    pozivi_.emplace_back(ime, std::chrono::steady_clock::now());
}

std::vector<std::string> ModuliZapis::Pozivi() const {
    std::vector<std::string> imena;
    for (const auto& [ime, vreme] : PoziviSaVremenom()) imena.push_back(ime);
    return imena;
}

std::vector<std::pair<std::string, ModuliZapis::Vreme>> ModuliZapis::PoziviSaVremenom() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return pozivi_;
}

int ModuliZapis::Broj(const std::string& poziv) const {
    const auto pozivi = Pozivi();
    return static_cast<int>(std::count(pozivi.begin(), pozivi.end(), poziv));
}

void ModuliZapis::Posao(const std::string& ime, bool bezPauze) {
    const int sada = ++uToku_;
    // Raises the peak to the current count: a failed compare_exchange_weak reloads prethodno, so
    // the loop ends once the peak is at least sada; with the peak at 1 and sada 2, the peak
    // becomes 2.
    int prethodno = najvise_.load();
    while (sada > prethodno && !najvise_.compare_exchange_weak(prethodno, sada)) {
    }
    Zapisi(ime);
    // The held set is read under the same mutex that Zadrzi and Pusti use, and uToku_ stays raised
    // through the wait or the 20 ms sleep, so a concurrent job counts this one as running.
    std::unique_lock<std::mutex> lock(mutex_);
    if (zadrzani_.count(ime) != 0) {
        pusten_.wait(lock, [&] { return zadrzani_.count(ime) == 0; });
    } else if (!bezPauze) {
        lock.unlock();
        // Long enough for an overlapping job to show.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    --uToku_;
}

PodesavanjaProdavnice ModuliZapis::CitajPodesavanja() {
    Zapisi("CitajPodesavanja");
    return podesavanja;
}

PrekidaciPoslova ModuliZapis::CitajPrekidace() {
    Zapisi("CitajPrekidace");
    return prekidaci();
}

// The progress bar is touched only on the main thread through Synchronize, before the job; the
// replication pass skips the sleep, so it ends at once unless held.
bool ModuliZapis::NovaSinhro(ProgressBar* cxPB) {
    if (cxPB != nullptr) {
        platform::MainThread::Current().Synchronize([cxPB] {
            cxPB->SetMaximum(10);
            cxPB->SetPosition(7);
        });
    }
    Posao("NovaSinhro", true);
    return true;
}

bool ModuliZapis::KopiranjeNovcanoMPfiskAPI(ProgressBar*, bool obrisani) {
    Posao(obrisani ? "NovcanoStart obrisani" : "NovcanoStart");
    return kopiranje(obrisani);
}
void ModuliZapis::PazarStart() { Posao("PazarStart"); }
void ModuliZapis::ProlazVeresije(int poslato) {
    Posao(poslato == 0 ? "StartVeresija" : "StartVeresija " + std::to_string(poslato));
    prolaz(poslato);
}

std::map<std::string, std::string> ModuliZapis::Stanje() {
    Posao("Stanje");
    return stanje;
}

std::optional<int> ModuliZapis::BrojDanaZaSlanje() { return 2; }

std::optional<std::pair<int, platform::DateTime>> ModuliZapis::BrojNeprenetih() {
    return std::make_pair(7, platform::DateTime::EncodeDate(2025, 3, 7));
}

std::optional<std::pair<int, int>> ModuliZapis::BrojVeresije() { return std::nullopt; }

int ModuliZapis::BrojProblematicnihRacuna() { return 4; }

void ModuliZapis::CitajStatistikuBaze(int& razlika, int& velicina, int& attachmenti) {
    razlika = 11;
    velicina = 22;
    attachmenti = 33;
}

int ModuliZapis::IzbrojAttachmente(const std::string&) {
    Posao("IzbrojAttachmente");
    return brojAttachmenta;
}

void ModuliZapis::ObrisiAttachmente(const std::string&) { Posao("ObrisiAttachmente"); }

void ModuliZapis::PokreniDrelmo() {
    zec_ = true;
    Zapisi("PokreniDrelmo");
    if (praviZec) ::PokreniDrelmo();
    pokretanjeZeca();
}

void ModuliZapis::ZaustaviPrijemZahteva() {
    Zapisi("ZaustaviPrijemZahteva");
    if (praviZec) ::ZaustaviPrijemDrelmo();
}

bool ModuliZapis::SacekajZahteve(std::chrono::steady_clock::time_point rok) {
    return !praviZec || ::SacekajObraduDrelmo(rok);
}

void ModuliZapis::ZaustaviDrelmo() {
    Zapisi("ZaustaviDrelmo");
    if (praviZec) ::ZaustaviDrelmo();
}

}  // namespace glavna_test
