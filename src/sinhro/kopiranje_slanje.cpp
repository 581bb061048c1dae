// The last look at the request's receipts, the request trace, the POST of the batch and
// the marking of its receipts as sent.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "datamodules/zapis.h"
#include "db/read_transaction.h"
#include "db/statement.h"
#include "json/writer.h"
#include "restapi/krajnje_tacke.h"
#include "services/logging.h"
#include "services/procesne_vrednosti.h"
#include "sinhro/kopiranje_novcano_run.h"
#include "sinhro/kopiranje_sql.h"
#include "sinhro/lista_kljuceva.h"
#include "sinhro/napredak_kopiranja.h"
#include "sinhro/niz_na_lokalnoj.h"

void KopiranjeNovcano::ZadrziNeposlate() {
    // Building the groups may take seconds (receipts due for their next try are read on
    // the way), while the shop's other program goes on: a receipt it marked or withdrew
    // meanwhile must not go.
    if (listaIdz.empty()) return;
    std::set<int> neposlati;
    {
        db::Connection& veza = cdsZaSlanje->GetConnection();
        const db::ReadTransaction citanje(veza);
        lista_kljuceva::PoDelovima(listaIdz, [&](const std::vector<int>& deo) {
            db::Statement upit(veza, std::string(obrisani ? kopiranje_sql::kNeposlatiObrisani : kopiranje_sql::kNeposlati) +
                                         lista_kljuceva::Uslov(deo.size()));
            upit.SetReadOnly(true);
            lista_kljuceva::Vezi(upit, deo);
            for (upit.Open(); !upit.Eof(); upit.Next()) neposlati.insert(upit.Field(0).AsInteger());
            upit.Close();
        });
    }
    if (std::all_of(listaIdz.begin(), listaIdz.end(), [&](int idz) { return neposlati.contains(idz); })) return;
    // The groups follow listaIdz one for one.
    json::Object ostaje;
    std::vector<int> njihovi;
    for (std::size_t i = 0; i < listaIdz.size(); ++i) {
        if (!neposlati.contains(listaIdz[i])) continue;
        const json::Member& grupa = zahtev->Members()[i];
        ostaje.Add(grupa.name, grupa.value);
        njihovi.push_back(listaIdz[i]);
    }
    zahtev = std::move(ostaje);
    listaIdz = std::move(njihovi);
}

void KopiranjeNovcano::TragZahteva() {
    Loguj("Slanje racuna", Debug);
    // While debug.txtjson lies beside debug.txt, the whole request goes into the
    // central log's daily file (the name's extension does not count there).
    std::error_code greska;
    if (std::filesystem::exists(DebugFajl() + "json", greska))
        UpisiLog(LogFajl() + "json", json::Write(*zahtev), 2, "", Critical);
}

void KopiranjeNovcano::Slanje() {
    if (progressBar != nullptr) PonistiNapredak(*progressBar);
    // The reply says nothing: the next run's confirmation asks about each receipt.
    if (!restapi::Posalji(*helper, adresa, restapi::kInsert, *zahtev).DajUspeh()) {
        Loguj("Slanje racuna na REST nije uspelo:  " + json::Write(*zahtev), Debug);
        greskaSlanja = true;
    } else {
        Loguj("Podesavanje statusa slanja racuna pocinje", Debug);
        OznaciPoslate();
    }
}

void KopiranjeNovcano::OznaciPoslate() {
    if (!IzvrsiZaKljuceveNaLokalnoj(*helper, obrisani ? kopiranje_sql::kPoslatoObrisano : kopiranje_sql::kPoslato,
                                    listaIdz, "Neuspeh pri podesavanju statusa slanja racuna. "))
        greskaSlanja = true;
}
