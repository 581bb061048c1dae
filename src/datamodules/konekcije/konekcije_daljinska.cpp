// The central connection check before a sales day is sent.
#include <exception>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/zapis.h"
#include "platform/exception.h"
#include "services/logging.h"

bool TKonekcije::KonektujPonovo() {
    try {
        LC.Open();
        // SC still counts as connected when the server dropped it: it is closed first, or
        // the reconnect would find it open and fail on the same dead attachment.
        SC.Close();
        SC.LoadParams();
        SC.Open();
        cdsVremeD.Close();
        cdsVremeD.Open();
        cdsVremeL.Close();
        cdsVremeL.Open();
        return true;
    } catch (const platform::Exception&) {
        Loguj("TKonekcije::KonenktujDaljinskuBazu() nema konekcije ka serveru " + SC.Param("database"), Critical);
        SC.Close();
        return false;
    }
}

bool TKonekcije::KonenktujDaljinskuBazu() {
    std::lock_guard lock(brava_);
    // It runs on a worker of the sales upload: nothing may leave it.
    const char* const kGreska = "TKonekcije::KonenktujDaljinskuBazu() greska: ";
    try {
        platform::DateTime vreme;
        if (CitajVremeSC(vreme)) {
            // An open local probe is not reopened: its row is that of its last opening.
            if (!cdsVremeL.Active()) cdsVremeL.Open();
        } else if (!KonektujPonovo()) {
            return false;
        }
        UpisiDebugLog("TKonekcije::KonenktujDaljinskuBazu() VREME_SERVERA=" +
                      cdsVremeD.FieldByName("current_timestamp").AsString() +
                      " VREME_KLIJENTA=" + cdsVremeL.FieldByName("current_timestamp").AsString());
        const std::string lokalni = cdsVremeL.FieldByName("pib").AsString();
        const std::string centralni = cdsVremeD.FieldByName("pib").AsString();
        if (lokalni == centralni) return true;
        Loguj("PIB lokalne baze je " + lokalni + " a PIB udaljene baze je " + centralni, Critical);
    } catch (...) {
        ZapisiUhvacenu(kGreska, "TKonekcije::KonenktujDaljinskuBazu() nedefinisana greska");
    }
    SC.Close();
    return false;
}
