/*
 * Declares the production implementation of ModuliForme. It has no fields, and each override,
 * defined in moduli_programa.cpp, reaches the global modules directly. Any instance therefore acts
 * on the same shared state. Being final, it cannot be subclassed to swap a single module.
 */
#pragma once
// The main window's reach into the program's own data modules (DataModule1,
// Konekcije, dmKopi, DM_PROVERA_BAZE, dm_slanje_prodajeAPI, DMslanjeVeresije), the
// receipt copy and the broker client.
#include "glavna/moduli_forme.h"

class ModuliPrograma final : public ModuliForme {
public:
    PodesavanjaProdavnice CitajPodesavanja() override;
    PrekidaciPoslova CitajPrekidace() override;

    bool NovaSinhro(ProgressBar* cxPB) override;
    bool KopiranjeNovcanoMPfiskAPI(ProgressBar* cxPB, bool obrisani) override;
    // Sends at most one day per call, skipping days refused earlier in the same call.
    void PazarStart() override;
    void ProlazVeresije(int poslato) override;

    std::map<std::string, std::string> Stanje() override;
    // Always returns a count here, never the empty value.
    std::optional<int> BrojDanaZaSlanje() override;
    std::optional<std::pair<int, platform::DateTime>> BrojNeprenetih() override;
    std::optional<std::pair<int, int>> BrojVeresije() override;
    int BrojProblematicnihRacuna() override;
    void CitajStatistikuBaze(int& razlika, int& velicina, int& attachmenti) override;

    int IzbrojAttachmente(const std::string& program) override;
    void ObrisiAttachmente(const std::string& program) override;

    std::pair<platform::DateTime, bool> ZadnjiUpisStanja() override;

    bool ZecPokrenut() override;
    void PokreniDrelmo() override;
    void ZaustaviPrijemZahteva() override;
    bool SacekajZahteve(std::chrono::steady_clock::time_point rok) override;
    void ZaustaviDrelmo() override;
};
