// The tax-number check against the central service ("/sinhro/pib").
#include <memory>

#include "glavna/glavna_forma.h"
#include "json/value.h"
#include "platform/text.h"
#include "services/helper.h"
#include "services/http_timeouts.h"
#include "services/logging_level.h"

// It runs on the main thread, so the request gets the short overall deadline: a silent
// or trickling service freezes the window no longer than that.
void TGlavnaForma::ProveraPib() {
    try {
        THelper helper;
        const auto info = helper.DajInfoRacunara();
        const auto adresa = helper.CitajKonfig("udaljeno", "sinhroApi", "confQV.json");
        const auto port = helper.CitajKonfig("udaljeno", "sinhroApiPort", "confQV.json");
        if (!info->DajUspeh() || !adresa->DajUspeh() || !port->DajUspeh()) return;

        const std::string pib = info->DajVrednost().Pib;
        const std::string server = "http://" + adresa->DajVrednost() + ":" + port->DajVrednost();
        json::Object zahtev;
        zahtev.Add("pib", pib);
        const auto odgovor = helper.PosaljiZahtev(server, "/sinhro/pib", &zahtev, {}, CurrentHttpTimeouts().mainThread);
        if (!odgovor->DajUspeh()) {
            apiOk_ = false;
            Loguj("Rest nije odgovorio, lokalni pib:" + pib + " na " + server + ", proverite confqv.json", Critical);
            return;
        }
        const std::unique_ptr<json::Object> objekat(odgovor->DajVrednost());
        const std::string rezultat = objekat->Get("result").Text();
        if (platform::CompareText(rezultat, pib) == 0 || platform::CompareText(rezultat, "DA") == 0) {
            apiOk_ = true;
            return;
        }
        apiOk_ = false;
        Loguj("Dobio je od RestAPI da se pibovi razlikuju : lokalni pib: " + pib + " server pib: " + rezultat + " na " +
                  server,
              Critical);
    } catch (...) {
        apiOk_ = false;
    }
}
