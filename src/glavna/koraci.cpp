// The four steps of the loop and of the manual buttons.
#include "glavna/cuvano.h"
#include "glavna/glavna_forma.h"
#include "platform/text.h"
#include "services/helper.h"
#include "services/logging.h"
#include "services/logging_level.h"

void TGlavnaForma::SinhroStart() {
    Cuvano("SinhroStart", [&] {
        TRezultat<TFBBaza> lokalna, sinhro;
        {
            THelper helper;
            lokalna = helper.CitajDbxBazu(false);
            sinhro = helper.CitajDbxKonekciju("sinhro");
        }
        if (lokalna->DajUspeh() && sinhro->DajUspeh()) {
            if (platform::CompareText(lokalna->DajVrednost().DajKonekcioniString(),
                                      sinhro->DajVrednost().DajKonekcioniString()) != 0) {
                moduli_.NovaSinhro(&cxPB_);
            } else {
                Loguj("Udaljena i sinhro baza su iste, sinhronizacija se nece raditi!", Critical);
            }
            return;
        }
        Loguj("Greska pri citanju informacija o bazi", Critical);
        Loguj("Lokalna: " + lokalna->DajPoruku(), Critical);
        Loguj("Sinhro: " + sinhro->DajPoruku(), Critical);
    });
}

// Regular receipts, then deleted ones; a run that fails does not keep the other from
// running, an error that leaves a run ends the step.
void TGlavnaForma::NovcanoStart() {
    Cuvano("NovcanoStart", [&] {
        if (!moduli_.KopiranjeNovcanoMPfiskAPI(&cxPB_, false)) Loguj("Greska pri slanju regularnih racuna", Critical);
        if (!moduli_.KopiranjeNovcanoMPfiskAPI(&cxPB_, true)) Loguj("Greska pri slanju obrisanih racuna", Critical);
    });
}

void TGlavnaForma::PazarStart() {
    Cuvano("PazarStart", [&] { moduli_.PazarStart(); });
}

// Rows never sent, then rows whose copy failed (those of the first pass included).
void TGlavnaForma::StartVeresija() {
    Cuvano(
        "StartVeresija",
        [&] {
            Loguj("StartVeresija task 1", Debug);
            for (const int poslato : {0, -1}) moduli_.ProlazVeresije(poslato);
        },
        4);
}
