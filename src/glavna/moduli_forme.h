#pragma once
// What the main window reaches in the data modules and in the jobs of other
// subsystems. The program gives the modules' own implementation; the tests give one
// that records. Jobs that are not part of this build say so in the log when they run.
#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "datamodules/data_module1/prekidaci_poslova.h"
#include "platform/date_time.h"

class ProgressBar;

// The shop's settings that the start-up reads from the local database module.
struct PodesavanjaProdavnice {
    int staraSinhronizacija = 0;  // ProveraStareSinhronizacije
    int sifraMagacina = 0;        // DefaultniMagacin
    int idBaze = 0;               // SYSTEM_MP.IDBAZE
    int godina = 0;               // SYSTEM.GODINA
    int autoSinhro = 0;           // jq_fiskal.auto_sinhro
    int defMpMg = 0;              // jq_fiskal.def_mp_mg, 0 when NULL
    std::string nazivFirme;       // TBLHOST.naziv_firme as text
    std::string periodSlanja;     // jq_fiskal.PERIOD_SLANJA_PODATAKA as text
    std::string autoSinhroTekst;  // jq_fiskal.auto_sinhro as text
    std::string sinhroBaza;       // "database" of the connections module's sqlSinhro
    std::string lokalnaBaza;      // "database" of its SCL
};

class ModuliForme {
public:
    virtual ~ModuliForme() = default;

    // Start-up: opens the settings datasets and reads the shop's values. Errors leave.
    virtual PodesavanjaProdavnice CitajPodesavanja() = 0;
    // Start-up, later: the job switches. Errors leave.
    virtual PrekidaciPoslova CitajPrekidace() = 0;

    // One replication pass of the replication module; false when it stopped early.
    virtual bool NovaSinhro(ProgressBar* cxPB) = 0;
    // One run of the individual receipt copy, regular or deleted receipts; false when
    // it failed (its reason is logged). Errors that leave it go to the step.
    virtual bool KopiranjeNovcanoMPfiskAPI(ProgressBar* cxPB, bool obrisani) = 0;
    // The job of operation 2: the check of the batches sent before, then at most one
    // unsent day. An error of the check or of the day list leaves it, to the step.
    virtual void PazarStart() = 0;
    // One pass of the credit sales copy over the local rows at poslato. Errors that
    // leave it go to the step.
    virtual void ProlazVeresije(int poslato) = 0;

    // Status refresh. Errors leave to the refresh, which swallows them.
    virtual std::map<std::string, std::string> Stanje() = 0;
    // Groups of receipts waiting for the daily sales upload; none when that job is
    // not part of this build.
    virtual std::optional<int> BrojDanaZaSlanje() = 0;
    // Regular receipts not yet accepted by the central service and the date of the
    // oldest unsent one (-1 and day zero when the count failed).
    virtual std::optional<std::pair<int, platform::DateTime>> BrojNeprenetih() = 0;
    // Credit sales unsent and failed, each counted up to 100.
    virtual std::optional<std::pair<int, int>> BrojVeresije() = 0;
    virtual int BrojProblematicnihRacuna() = 0;
    virtual void CitajStatistikuBaze(int& razlika, int& velicina, int& attachmenti) = 0;

    // Connection refresh: this program's attachments on the local database, and the
    // removal of its idle ones that no connection of this process still uses.
    virtual int IzbrojAttachmente(const std::string& program) = 0;
    virtual void ObrisiAttachmente(const std::string& program) = 0;

    // The replication module's last status write: when, and whether it reported no error.
    virtual std::pair<platform::DateTime, bool> ZadnjiUpisStanja() = 0;

    // The broker client. The stop begins with ZaustaviPrijemZahteva (no new request is
    // taken), waits for the requests already taken, and ends with ZaustaviDrelmo.
    virtual bool ZecPokrenut() = 0;
    virtual void PokreniDrelmo() = 0;
    virtual void ZaustaviPrijemZahteva() = 0;
    virtual bool SacekajZahteve(std::chrono::steady_clock::time_point rok) = 0;
    virtual void ZaustaviDrelmo() = 0;
};
