// The probes, the connection checks and the central server's port test.
#include <chrono>
#include <thread>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/zapis.h"
#include "platform/integer_text.h"
#include "platform/caught_error.h"

namespace {

// A failing probe only says that the check goes on to reconnect; the line keeps why.
bool CitajVreme(db::DataSet& proba, platform::DateTime& vreme, const char* naziv) {
    const std::string tekst = std::string("TKonekcije::") + naziv + " proba nije uspela";
    try {
        proba.Close();
        proba.Open();
        vreme = proba.FieldByName("current_timestamp").AsDateTime();
        return true;
    } catch (...) {
        ZapisiUhvacenu(tekst + ": ", tekst);
    }
    return false;
}

}  // namespace

struct TKonekcije::Provera {
    IniConnection& konekcija;
    db::DataSet& proba;
    const char* citanje;  // the probe's reader, named in its line
    // The lines of a failed reconnect: a platform error, a standard one, anything else.
    const char* prvaGreska;
    const char* drugaGreska;
    const char* trecaGreska;
};

bool TKonekcije::CitajVremeSC(platform::DateTime& vreme) {
    std::lock_guard lock(brava_);
    return CitajVreme(cdsVremeD, vreme, "CitajVremeSC");
}

bool TKonekcije::CitajVremeSinhro(platform::DateTime& vreme) {
    std::lock_guard lock(brava_);
    return CitajVreme(cdsVremeSinhro, vreme, "CitajVremeSinhro");
}

bool TKonekcije::ProveriKonekcijuSC() {
    std::lock_guard lock(brava_);
    // The central check's texts name the replication check too: they have always read so.
    return ProveriKonekciju({SC, cdsVremeD, "CitajVremeSC",
                             "TKonekcije::ProveriKonekcijuSinhro1 Nema sinhro konekciju greska:",
                             "TKonekcije::ProveriKonekcijuSinhro2 Nema sinhro konekciju greska:",
                             "TKonekcije::ProveriKonekcijuSinhro3 Nema sinhro konekciju"});
}

bool TKonekcije::ProveriKonekcijuSinhro() {
    std::lock_guard lock(brava_);
    Loguj("TKonekcije::ProveriKonekcijuSinhro7 Start prover konekcije", Critical);
    return ProveriKonekciju({sqlSinhro, cdsVremeSinhro, "CitajVremeSinhro",
                             "TKonekcije::ProveriKonekcijuSinhro4 Nema sinhro konekciju greska:",
                             "TKonekcije::ProveriKonekcijuSinhro5 Nema sinhro konekciju greska:",
                             "TKonekcije::ProveriKonekcijuSinhro6 Nema sinhro konekciju"});
}

// Probe; when it fails, one pause, one reconnect and one more probe, never more.
bool TKonekcije::ProveriKonekciju(const Provera& p) {
    platform::DateTime vreme;
    if (CitajVreme(p.proba, vreme, p.citanje)) return true;
    try {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        p.konekcija.Close();
        p.konekcija.Open();
        return CitajVreme(p.proba, vreme, p.citanje);
    } catch (...) {
        Loguj(platform::DescribeCurrentError().Described(p.prvaGreska, p.drugaGreska, p.trecaGreska), Critical);
    }
    return false;
}

bool TKonekcije::ProveriPortServera() {
    return Pinger->ProveriPort(DaljinskaBaza.Server, platform::StrToIntDef(DaljinskaBaza.Port, 3050));
}
