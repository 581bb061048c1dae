// The daily takings report: the day's takings rows as one upsert of the central table
// FISKALNA_DNEVIN_IZVESTAJ, matched on register and day, so that sending a day again
// replaces the report sent before.
#include <memory>
#include <string>

#include "datamodules/dnevni_pazar/dnevni_pazar.h"
#include "datamodules/zapis.h"
#include "json/value.h"
#include "platform/exception.h"
#include "restapi/adresa_servisa.h"
#include "restapi/krajnje_tacke.h"
#include "restapi/opis_tabele.h"
#include "services/logovanje_gresaka.h"

namespace {

// Wraps the rows as the central table's description under group PAZAR: rows are matched on IDKASE
// and DATUM, the local SIFRA_MAGACINA, DATUMDPO and IZNOS are paired with IDKASE, DATUM and
// PROMETT, and SDJP and ID are left out.
json::Object ZahtevPazara(json::Array redovi) {
    json::Object izvestaj = restapi::OpisTabele()
                                .Matching({"IDKASE", "DATUM"})
                                .Zamena({{"SIFRA_MAGACINA", "IDKASE"}, {"DATUMDPO", "DATUM"}, {"IZNOS", "PROMETT"}})
                                .Ignorisi({"SDJP", "ID"})
                                .Redovi(std::move(redovi))
                                .Objekat();
    json::Object grupa;
    grupa.Add("FISKALNA_DNEVIN_IZVESTAJ", std::move(izvestaj));
    json::Object zahtev;
    zahtev.Add("PAZAR", std::move(grupa));
    return zahtev;
}

}  // namespace

// Each failure ends in the log: a failed query returns before any request is made, an empty day
// sends nothing, and a refused or thrown send is logged without being rethrown.
void TDM_dnevni_pazarAPI::PosaljiPazar(int sifraMagacina, platform::DateTime dan) {
    try {
        cdsDnevniPazar.Close();
        cdsDnevniPazar.ParamByName("sm").SetAsInteger(sifraMagacina);
        cdsDnevniPazar.ParamByName("datum").SetAsDateTime(dan);
        cdsDnevniPazar.Open();
    } catch (const platform::Exception& e) {
        LogujGreskuServisa(e, "TDM_dnevni_pazarAPI::PosaljiPazar-cdsDnevniPazar ");
        return;
    }
    if (cdsDnevniPazar.RecordCount() == 0) {
        ZapisiAkoDebug("TDM_dnevni_pazarAPI::PosaljiPazar Nema podataka za dnevni pazar za magacin" +
                           std::to_string(sifraMagacina),
                       Critical);
        return;
    }
    THelper helper;
    try {
        // The service address is read anew on each send.
        const std::string adresa = restapi::AdresaServisa(helper)->DajVrednost();
        // The rows converted to JSON are owned here and then moved into the request.
        const std::unique_ptr<json::Array> redovi(helper.CdsUJson(cdsDnevniPazar)->DajVrednost());
        const auto odgovor = restapi::Posalji(helper, adresa, restapi::kInsert, ZahtevPazara(std::move(*redovi)));
        if (!odgovor.DajUspeh()) Loguj("Neuspeh pri slanju PosaljiPazar", Critical);
    } catch (...) {
        ZapisiUhvacenu("Neuspeh pri slanju PosaljiPazar: ", "Neuspeh pri slanju PosaljiPazar: nedefinisana greska");
    }
}
