// The confirmation step of a receipt-copy run: the service is asked which of the
// receipts sent before it holds, and its verdicts are stored in one transaction.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datamodules/zapis.h"
#include "db/params.h"
#include "sinhro/kopiranje_novcano_run.h"
#include "sinhro/kopiranje_sql.h"
#include "sinhro/niz_na_lokalnoj.h"
#include "sinhro/obradi_odgovor_provere.h"

void KopiranjeNovcano::KorakPotvrde() {
    try {
        potvrde->Close();
        potvrde->Open();
        if (potvrde->RecordCount() == 0) return;
        Zapisi("Provera racuna pocinje", Debug);

        std::vector<std::string> pitani;
        json::Array lista;
        for (potvrde->First(); !potvrde->Eof(); potvrde->Next()) {
            pitani.push_back(potvrde->FieldByName("GUID").AsString());
            lista.Add(pitani.back());
        }
        json::Object zahtevProvere;
        zahtevProvere.Add("Provera", std::move(lista));

        const auto rezultatProvere = helper->PosaljiZahtev(Adresa(), "/sinhro/provera", &zahtevProvere, {});
        if (!rezultatProvere->DajUspeh()) {
            Zapisi("Neuspeh pri slanju racuna za proveru na Pelorin API.", Critical);
            greskaProvere = true;
            return;
        }
        const std::unique_ptr<json::Object> odgovorProvere(rezultatProvere->DajVrednost());
        if (!odgovorProvere || odgovorProvere->Empty()) return;
        UpisiPotvrde(*odgovorProvere, pitani);
    } catch (...) {
        greskaProvere = true;
        ZapisiUhvacenu("Neuspeh pri slanju racuna za proveru na Pelorin API: ",
                       "Neuspeh pri slanju racuna za proveru na Pelorin API: nedefinisana greska");
    }
}

void KopiranjeNovcano::UpisiPotvrde(const json::Object& odgovorProvere, const std::vector<std::string>& pitani) {
    // Only a waiting receipt changes, so of two verdicts on one GUID the later one is
    // the one written.
    std::vector<db::Params> redovi;
    std::map<std::string, std::size_t> redGuida;
    for (const auto& potvrda : ObradiOdgovorProvere(odgovorProvere, {pitani.begin(), pitani.end()})) {
        if (!potvrda) continue;
        const auto [mesto, nov] = redGuida.emplace(potvrda->guid, redovi.size());
        if (nov) redovi.emplace_back();
        db::Params& red = redovi[mesto->second];
        red.Set("GUID", db::Value::Text(potvrda->guid));
        red.Set("POSLATO", db::Value::Integer(potvrda->poslato));
    }
    if (!IzvrsiNizNaLokalnoj(*helper, obrisani ? kopiranje_sql::kPotvrdaObrisano : kopiranje_sql::kPotvrda, redovi,
                             "Neuspeh pri upisu stanja u bazu. "))
        greskaProvere = true;
}
