// The customer checks of a day's receipts. The service is asked about the customers of
// the next receipts together, before their keys are drawn, so that the key draws of
// many receipts share one short transaction on the central database and none of its
// transactions waits for the service. The same requests go out in the same order, and
// each receipt takes its own reply when its header is built.
#include <utility>

#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "restapi/adresa_servisa.h"
#include "restapi/krajnje_tacke.h"
#include "restapi/presuda_komitenta.h"
#include "services/zadrzana_veza.h"

namespace {

// How many receipts' customers are asked about at once.
constexpr int kProveraUnapred = 50;

// Whether the reply lets its customer pass; a reply that cannot be read does not.
bool Propusta(const restapi::OdgovorServisa& odgovor) {
    try {
        return odgovor.DajUspeh() && restapi::PresudaKomitenta(odgovor.DajVrednost()).empty();
    } catch (...) {
        return false;
    }
}

}  // namespace

restapi::OdgovorServisa Tdm_slanje_prodajeAPI::PitajZaKomitenta(int komitent) {
    const std::string adresa = restapi::AdresaServisa(*Helper)->DajVrednost();
    return restapi::Posalji(*Helper, adresa, restapi::kProveriKomitenta, restapi::ZahtevKomitent(komitent));
}

bool Tdm_slanje_prodajeAPI::KomitentPropusten() const {
    const auto unapred = provereUnapred_.find(cdsNovcano.RecNo());
    return unapred != provereUnapred_.end() && Propusta(unapred->second);
}

restapi::OdgovorServisa Tdm_slanje_prodajeAPI::ProveraKomitenta(int komitent) {
    const auto unapred = provereUnapred_.find(cdsNovcano.RecNo());
    if (unapred != provereUnapred_.end()) {
        restapi::OdgovorServisa odgovor = std::move(unapred->second);
        provereUnapred_.erase(unapred);
        return odgovor;
    }
    // No central transaction waits for the service's reply.
    Daljinska->Kljucevi.Zavrsi(Daljinska->spNovcano.GetConnection());
    return PitajZaKomitenta(komitent);
}

void Tdm_slanje_prodajeAPI::ProveriKomitenteUnapred() {
    if (provereUnapred_.count(cdsNovcano.RecNo())) return;
    provereUnapred_.clear();
    Daljinska->Kljucevi.Zavrsi(Daljinska->spNovcano.GetConnection());
    const int polazni = cdsNovcano.RecNo();
    const ZadrzanaHttpVeza jednaVeza;  // the checks go over one connection, closed after them
    for (int provereno = 0; !cdsNovcano.Eof() && provereno < kProveraUnapred; cdsNovcano.Next()) {
        if (cdsPromene.IsEmpty()) continue;  // a receipt without items is not built
        ++provereno;
        restapi::OdgovorServisa odgovor = PitajZaKomitenta(cdsNovcano.FieldByName("SIFRA_KOMITENTA").AsInteger());
        const bool dalje = Propusta(odgovor);
        provereUnapred_.emplace(cdsNovcano.RecNo(), std::move(odgovor));
        if (!dalje) break;  // the day ends at that receipt
    }
    // Back to the receipt being built, its items loaded once more; those on the way
    // back are passed without loading theirs.
    auto posleProlaza = std::exchange(cdsNovcano.afterScroll, nullptr);
    cdsNovcano.First();
    while (cdsNovcano.RecNo() != polazni) cdsNovcano.Next();
    cdsNovcano.afterScroll = std::move(posleProlaza);
    cdsNovcanoAfterScroll(cdsNovcano);
}
