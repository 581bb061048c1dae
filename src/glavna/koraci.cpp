// The four steps of the loop and of the manual buttons.
#include "glavna/cuvano.h"
#include "glavna/glavna_forma.h"
#include "platform/text.h"
#include "services/helper.h"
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

void TGlavnaForma::NovcanoStart() {
    Cuvano("NovcanoStart", [&] { moduli_.NovcanoStart(&cxPB_); });
}

void TGlavnaForma::PazarStart() {
    Cuvano("PazarStart", [&] { moduli_.PazarStart(); });
}

void TGlavnaForma::StartVeresija() {
    Cuvano("StartVeresija", [&] { moduli_.StartVeresija(); }, 4);
}
