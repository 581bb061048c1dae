#pragma once
// The data modules as the shell's tests see them: every call is recorded with its
// time, the jobs can be held until the test lets them go, and the number of jobs that
// ran at the same moment is kept.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "glavna/moduli_forme.h"

namespace glavna_test {

class ModuliZapis final : public ModuliForme {
public:
    using Vreme = std::chrono::steady_clock::time_point;

    PodesavanjaProdavnice podesavanja;
    // What reading the job switches gives, after it is recorded: the switches or an error.
    std::function<PrekidaciPoslova()> prekidaci = [] { return PrekidaciPoslova{}; };
    std::map<std::string, std::string> stanje{{"za_prebacivanje", "3"}, {"id_baze", "12"}, {"id_max", "40"}, {"MaxSinhro", "43"}};
    int brojAttachmenta = 5;
    // What a run of the receipt copy does after it is recorded: returns its result or throws.
    std::function<bool(bool obrisani)> kopiranje = [](bool) { return true; };
    // What a pass of the credit sales copy does after it is recorded.
    std::function<void(int poslato)> prolaz = [](int) {};
    platform::DateTime upisStanja;
    bool upisUspesan = false;
    // Start and stop the real broker client, not only record the calls.
    bool praviZec = false;
    // What the broker client's start does after it is recorded (and after the real start).
    std::function<void()> pokretanjeZeca = [] {};

    // While held, the job of that name (the replication pass unless named) waits until Pusti().
    void Zadrzi(const std::string& posao = "NovaSinhro");
    void Pusti();

    std::vector<std::string> Pozivi() const;
    std::vector<std::pair<std::string, Vreme>> PoziviSaVremenom() const;
    int Broj(const std::string& poziv) const;
    int NajviseIstovremeno() const { return najvise_; }

    PodesavanjaProdavnice CitajPodesavanja() override;
    PrekidaciPoslova CitajPrekidace() override;
    bool NovaSinhro(ProgressBar* cxPB) override;
    // Recorded as "NovcanoStart" (regular receipts) and "NovcanoStart obrisani".
    bool KopiranjeNovcanoMPfiskAPI(ProgressBar* cxPB, bool obrisani) override;
    void PazarStart() override;
    // Recorded as "StartVeresija" (the pass over unsent rows) and "StartVeresija -1".
    void ProlazVeresije(int poslato) override;
    std::map<std::string, std::string> Stanje() override;
    std::optional<int> BrojDanaZaSlanje() override;
    std::optional<std::pair<int, platform::DateTime>> BrojNeprenetih() override;
    std::optional<std::pair<int, int>> BrojVeresije() override;
    int BrojProblematicnihRacuna() override;
    void CitajStatistikuBaze(int& razlika, int& velicina, int& attachmenti) override;
    int IzbrojAttachmente(const std::string& program) override;
    void ObrisiAttachmente(const std::string& program) override;
    std::pair<platform::DateTime, bool> ZadnjiUpisStanja() override { return {upisStanja, upisUspesan}; }

    bool ZecPokrenut() override { return zec_; }
    void PokreniDrelmo() override;
    void ZaustaviPrijemZahteva() override;
    bool SacekajZahteve(std::chrono::steady_clock::time_point rok) override;
    void ZaustaviDrelmo() override;

private:
    // A job of the shared modules: counted while it runs, held while its name is.
    void Posao(const std::string& ime, bool bezPauze = false);
    void Zapisi(const std::string& ime);

    mutable std::mutex mutex_;
    std::condition_variable pusten_;
    std::set<std::string> zadrzani_;
    std::vector<std::pair<std::string, Vreme>> pozivi_;
    std::atomic<int> uToku_{0};
    std::atomic<int> najvise_{0};
    std::atomic<bool> zec_{false};
};

}  // namespace glavna_test
