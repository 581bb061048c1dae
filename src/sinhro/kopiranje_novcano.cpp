// The order of one run of the individual receipt copy, and its ends.
#include "sinhro/kopiranje_novcano.h"

#include "datamodules/kopi/dm_kopi.h"
#include "datamodules/zapis.h"
#include "platform/exception.h"
#include "restapi/adresa_servisa.h"
#include "sinhro/kopiranje_novcano_run.h"

bool KopiranjeNovcanoMPfiskAPI(bool novaProdaja, int max_broj_prenosa, ProgressBar* progressBar, bool obrisani) {
    return KopiranjeNovcano(novaProdaja, max_broj_prenosa, progressBar, obrisani).Pokreni();
}

KopiranjeNovcano::KopiranjeNovcano(bool prodaja, int brojRacuna, ProgressBar* bar, bool obrisaniRacuni)
    : novaProdaja(prodaja), max_broj_prenosa(brojRacuna), progressBar(bar), obrisani(obrisaniRacuni) {}

bool KopiranjeNovcano::Pokreni() {
    if (!novaProdaja) {
        Loguj("Stara prodaja se ne moze slati sa REST API", Critical);
        return false;
    }
    Loguj(obrisani ? "Radim obrisane racune" : "Radim regularne racune", Debug);
    if (!dmKopi) throw platform::Exception("KopiranjeNovcanoMPfiskAPI: dmKopi nije napravljen");
    // The module's datasets serve this run alone until it ends.
    const auto modul = dmKopi->Zakljucaj();
    bool uspela = false;
    try {
        uspela = Kopiraj();
    } catch (...) {
        VezaPrekinuta();
        throw;
    }
    // Wherever the local connection was lost, the next run attaches anew.
    if (!uspela) VezaPrekinuta();
    return uspela;
}

bool KopiranjeNovcano::Kopiraj() {
    // Opened again for every run, though the run reads nothing through it: a database
    // of the shop that cannot be opened stops the copy here.
    privatneKonekcije = std::make_unique<TKonekcije>(VlasnikModula::Kreator);
    helper = std::make_unique<THelper>();
    adresa = restapi::AdresaServisa(*helper)->DajVrednost();

    greskaProvere = false;
    potvrde = obrisani ? &dmKopi->cdsPotvrdeObrisano : &dmKopi->cdsPotvrde;
    KorakPotvrde();
    if (greskaProvere) {
        Oslobodi();
        return false;
    }

    const std::optional<int> neposlatih = IzvestajONeposlatim();
    if (!neposlatih) {
        Oslobodi();
        Loguj("Neuspeh pri brojanju neposlatih racuna, ne saljem racune.", Critical);
        return false;
    }
    if (*neposlatih < 1) {
        Oslobodi();
        Loguj("Nema nista za slanje, zavrsavam sa racunima", Info);
        return true;
    }

    IzborSerije();
    greskaSlanja = false;
    if (brojZaSlanje == 0) {
        Oslobodi();
        return SviCitljivi();
    }
    try {
        FormiranjeZahteva();
        ZadrziNeposlate();
        if (listaIdz.empty()) {  // the batch emptied meanwhile, or none of it could be read
            Oslobodi();
            return SviCitljivi();
        }
        TragZahteva();
        Slanje();
    } catch (...) {
        Oslobodi();
        NeuspehSlanja();
    }
    Oslobodi();
    Loguj("Slanje racuna gotovo", Debug);
    const bool sviCitljivi = SviCitljivi();
    return !greskaSlanja && sviCitljivi;
}

void KopiranjeNovcano::NeuspehSlanja() {
    greskaSlanja = true;
    ZapisiUhvacenu("Neuspeh pri slanju racuna na Pelorin API: ",
                   "Neuspeh pri slanju racuna na Pelorin API: nedefinisana greska");
}

void KopiranjeNovcano::Oslobodi() {
    zahtev.reset();
    listaIdz.clear();
    helper.reset();
    privatneKonekcije.reset();
}
