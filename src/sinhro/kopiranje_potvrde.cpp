// The confirmation step of a receipt-copy run: the service is asked which of the
// receipts sent before it holds, and its verdicts are stored in one transaction.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "datamodules/zapis.h"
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

        std::vector<std::string> pitani;
        for (potvrde->First(); !potvrde->Eof(); potvrde->Next()) pitani.push_back(potvrde->FieldByName("GUID").AsString());
        const restapi::OdgovorServisa odgovor =
            restapi::Posalji(*helper, adresa, restapi::kProvera, restapi::ZahtevProvera(pitani));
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

void KopiranjeNovcano::UpisiPotvrde(const json::Object& odgovorProvere, const std::vector<std::string>& pitani) {
    // Only a receipt this run asked about and that still waits (POSLATO 2) changes: an
    // empty status accepts it (1), any other refuses it (-1). Of two statuses on one
    // GUID the later one is the one written.
    const std::set<std::string> pitaniSkup(pitani.begin(), pitani.end());
    std::vector<db::Params> redovi;
    std::map<std::string, std::size_t> redGuida;
    restapi::ProcitajStatuse(odgovorProvere, [&](const std::string& guid, const std::string& status) {
        if (pitaniSkup.count(guid) == 0) return;
        const auto [mesto, nov] = redGuida.emplace(guid, redovi.size());
        if (nov) redovi.emplace_back();
        db::Params& red = redovi[mesto->second];
        red.Set("GUID", db::Value::Text(guid));
        red.Set("POSLATO", db::Value::Integer(status.empty() ? 1 : -1));
    });
    if (!IzvrsiNizNaLokalnoj(*helper, obrisani ? kopiranje_sql::kPotvrdaObrisano : kopiranje_sql::kPotvrda, redovi,
                             "Neuspeh pri upisu stanja u bazu. "))
        greskaProvere = true;
}
