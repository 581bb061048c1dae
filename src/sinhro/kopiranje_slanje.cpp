// The request trace, the POST of the batch and the marking of its receipts as sent.
#include <filesystem>
#include <string>

#include "datamodules/zapis.h"
#include "json/writer.h"
#include "restapi/krajnje_tacke.h"
#include "services/logging.h"
#include "services/procesne_vrednosti.h"
#include "sinhro/kopiranje_novcano_run.h"
#include "sinhro/kopiranje_sql.h"
#include "sinhro/napredak_kopiranja.h"
#include "sinhro/niz_na_lokalnoj.h"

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
