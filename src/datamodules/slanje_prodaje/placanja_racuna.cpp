// The payment rows of a receipt, one per kind of payment whose amount is not zero.
#include <vector>

#include "datamodules/prazan_skup.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"

Iznos Tdm_slanje_prodajeAPI::InsertPlacanje() {
    db::DataSet& placanja = Daljinska->cdsPlacanje;
    OtvoriPrazan(placanja);
    const struct {
        const char* polje;
        int Tdm_slanje_prodajeAPI::*vrsta;
        bool zaKnjizenje;  // cash, card and cheque make the amount of the payment posting
    } vrste[] = {
        {"KES", &Tdm_slanje_prodajeAPI::IdGotovina, true},
        {"KARTICA", &Tdm_slanje_prodajeAPI::IdKartica, true},
        {"CEK", &Tdm_slanje_prodajeAPI::IdCekovi, true},
        {"VIRMAN", &Tdm_slanje_prodajeAPI::IdVirmanski, false},
        {"BENEFIT", &Tdm_slanje_prodajeAPI::IdBenefit, false},
        {"VAUCER", &Tdm_slanje_prodajeAPI::IdVaucer, false},
        {"UCESCE", &Tdm_slanje_prodajeAPI::IdVirmanParticipacija, false},
    };
    // One key per payment row, drawn together.
    std::vector<db::Statement*> kljucevi;
    for (const auto& v : vrste)
        if (Iznos::Iz(cdsNovcano.FieldByName(v.polje).GetValue()) != Iznos()) kljucevi.push_back(&Daljinska->spPlacanje);
    Daljinska->Kljucevi.Unapred(kljucevi);
    Iznos ukupno;
    for (const auto& v : vrste) {
        const Iznos iznos = Iznos::Iz(cdsNovcano.FieldByName(v.polje).GetValue());
        if (iznos == Iznos()) continue;
        placanja.Append();
        placanja.FieldByName("IDNACIN_PLACANJA").SetAsInteger(this->*v.vrsta);
        placanja.FieldByName("IZNOS").SetAsDecimal(iznos.Decimal());
        placanja.Post();
        if (v.zaKnjizenje) ukupno += iznos;
    }
    return ukupno;
}
