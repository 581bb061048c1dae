#pragma once
// The main window's reach into the program's own data modules (DataModule1,
// Konekcije, dmKopi, DM_PROVERA_BAZE, dm_slanje_prodajeAPI, DMslanjeVeresije) and the
// receipt copy. The broker client belongs to a part of the system that this build does
// not hold yet: its steps write one line saying so.
#include "glavna/moduli_forme.h"

class ModuliPrograma final : public ModuliForme {
public:
    PodesavanjaProdavnice CitajPodesavanja() override;

    bool NovaSinhro(ProgressBar* cxPB) override;
    bool KopiranjeNovcanoMPfiskAPI(ProgressBar* cxPB, bool obrisani) override;
    void PazarStart() override;
    void ProlazVeresije(int poslato) override;

    std::map<std::string, std::string> Stanje() override;
    std::optional<int> BrojDanaZaSlanje() override;
    std::optional<std::pair<int, platform::DateTime>> BrojNeprenetih() override;
    std::optional<std::pair<int, int>> BrojVeresije() override;
    int BrojProblematicnihRacuna() override;
    void CitajStatistikuBaze(int& razlika, int& velicina, int& attachmenti) override;

    int IzbrojAttachmente(const std::string& program) override;
    void ObrisiAttachmente(const std::string& program) override;

    bool ZecPokrenut() override { return false; }
    void PokreniDrelmo() override;
    void ZaustaviDrelmo() override {}  // never started, see ZecPokrenut
};
