// The tax-number check against the central service ("/sinhro/pib").
#include "glavna/glavna_forma.h"
#include "json/value.h"
#include "platform/text.h"
#include "restapi/adresa_servisa.h"
#include "restapi/krajnje_tacke.h"
#include "services/helper.h"
#include "services/http_timeouts.h"
#include "services/logging.h"
#include "services/logging_level.h"

// It runs on the main thread, so the request gets the short overall deadline: a silent
// or trickling service freezes the window no longer than that.
void TGlavnaForma::ProveraPib() {
    try {
        THelper helper;
        const auto info = helper.DajInfoRacunara();
        const auto server = restapi::AdresaServisa(helper);
        if (!info->DajUspeh() || !server->DajUspeh()) return;

        const std::string pib = info->DajVrednost().Pib;
        const std::string adresa = server->DajVrednost();
        const auto odgovor = restapi::Posalji(helper, adresa, restapi::kPib, restapi::ZahtevPib(pib),
                                              CurrentHttpTimeouts().mainThread);
        if (!odgovor.DajUspeh()) {
            apiOk_ = false;
            Loguj("Rest nije odgovorio, lokalni pib:" + pib + " na " + adresa + ", proverite confqv.json", Critical);
            return;
        }
        const std::string rezultat = odgovor.DajVrednost().Get("result").Text();
        if (platform::CompareText(rezultat, pib) == 0 || platform::CompareText(rezultat, "DA") == 0) {
            apiOk_ = true;
            return;
        }
        apiOk_ = false;
        Loguj("Dobio je od RestAPI da se pibovi razlikuju : lokalni pib: " + pib + " server pib: " + rezultat + " na " +
                  adresa,
              Critical);
    } catch (...) {
        apiOk_ = false;
    }
}
