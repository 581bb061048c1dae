// The confirmation step of a receipt-copy run: the service is asked which of the
// receipts sent before it holds, and its verdicts are stored in one transaction.
#include <map>
#include <string>
#include <vector>

#include "datamodules/zapis.h"
#include "db/field.h"
#include "db/params.h"
#include "restapi/krajnje_tacke.h"
#include "restapi/statusi_provere.h"
#include "sinhro/kopiranje_novcano_run.h"
#include "sinhro/kopiranje_sql.h"
#include "sinhro/niz_na_lokalnoj.h"

void KopiranjeNovcano::KorakPotvrde() {
    try {
        potvrde->Close();
        potvrde->Open();
        if (potvrde->RecordCount() == 0) return;
        Loguj("Provera racuna pocinje", Debug);

        std::vector<std::string> guidovi;
        std::multimap<std::string, int> pitani;
        for (potvrde->First(); !potvrde->Eof(); potvrde->Next()) {
            const db::Field guid = potvrde->FieldByName("GUID");
            guidovi.push_back(guid.AsString());
            // No verdict can name a receipt without a GUID.
            if (!guid.IsNull()) pitani.emplace(guidovi.back(), potvrde->FieldByName("IDZ").AsInteger());
        }
        const restapi::OdgovorServisa odgovor =
            restapi::Posalji(*helper, adresa, restapi::kProvera, restapi::ZahtevProvera(guidovi));
        if (!odgovor.DajUspeh()) {
            Loguj("Neuspeh pri slanju racuna za proveru na Pelorin API.", Critical);
            greskaProvere = true;
            return;
        }
        if (odgovor.DajVrednost().Empty()) return;
        UpisiPotvrde(odgovor.DajVrednost(), pitani);
    } catch (...) {
        greskaProvere = true;
        ZapisiUhvacenu("Neuspeh pri slanju racuna za proveru na Pelorin API: ",
                       "Neuspeh pri slanju racuna za proveru na Pelorin API: nedefinisana greska");
    }
}

void KopiranjeNovcano::UpisiPotvrde(const json::Object& odgovorProvere, const std::multimap<std::string, int>& pitani) {
    // Only a receipt this run asked about and that still waits (POSLATO 2) changes: an
    // empty status accepts it (1), any other refuses it (-1). Of two statuses on one
    // GUID the later one is the one written.
    std::vector<db::Params> redovi;
    std::map<std::string, std::size_t> prviRedGuida;
    restapi::ProcitajStatuse(odgovorProvere, [&](const std::string& guid, const std::string& status) {
        const auto [od, doKraja] = pitani.equal_range(guid);
        if (od == doKraja) return;
        const auto [mesto, nov] = prviRedGuida.emplace(guid, redovi.size());
        std::size_t red = mesto->second;
        for (auto racun = od; racun != doKraja; ++racun, ++red) {
            if (nov) redovi.emplace_back();
            redovi[red].Set("IDZ", db::Value::Integer(racun->second));
            redovi[red].Set("POSLATO", db::Value::Integer(status.empty() ? 1 : -1));
        }
    });
    if (!IzvrsiNizNaLokalnoj(*helper, obrisani ? kopiranje_sql::kPotvrdaObrisano : kopiranje_sql::kPotvrda, redovi,
                             "Neuspeh pri upisu stanja u bazu. "))
        greskaProvere = true;
}
