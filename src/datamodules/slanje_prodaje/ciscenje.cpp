// The clean-up of failed batches: each is deleted at the service and withdrawn in the
// sending log; its receipts go back to unsent, unless its day and warehouse had too
// many tries, when the batch is parked. A parked batch stays at the service only while
// every receipt of it is marked sent and the central database holds every one of them,
// as the centre would lose a day that the shop never offers again. Any other is deleted
// there and all its receipts go back to unsent, also those still 'P' because the answer
// to its insert never came: its day goes again, whole, as a new batch, only after the
// wait and the last look at the centre of every returned day. Its line names it for the
// operator who reconciles them.
#include "datamodules/direktna_naredba.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "datamodules/slanje_prodaje/slanje_prodaje_sql.h"
#include "datamodules/zapis.h"
#include "restapi/krajnje_tacke.h"

namespace {

constexpr int kParkirano = 1000;  // added to GRESKA of a batch whose day had too many tries
constexpr int kNajviseDrugihPokusaja = 2;

}  // namespace

// An error before the apply leaves with the log's changes unapplied: the next run
// handles the same rows again, the request included.
bool Tdm_slanje_prodajeAPI::OcistiNeuspele(const std::string& adresa) {
    cdsGreske.Close();
    cdsGreske.Open();
    for (cdsGreske.First(); !cdsGreske.Eof(); cdsGreske.Next()) {
        const platform::DateTime datum = cdsGreske.FieldByName("datum").AsDateTime();
        cdsPokusaji.Close();
        cdsPokusaji.ParamByName("datum").SetAsDate(datum);
        cdsPokusaji.ParamByName("sm").SetAsInteger(cdsGreske.FieldByName("sifra_magacina").AsInteger());
        cdsPokusaji.Open();
        const std::string guid = cdsGreske.FieldByName("guid_slanja").AsString();
        if (cdsPokusaji.FieldByName("pokusaji").AsInteger() > kNajviseDrugihPokusaja) {
            Loguj("Datum ima previse pokusaja: " + platform::DateToStr(datum) + " GUID: " + guid, Critical);
            cdsGreske.Edit();
            cdsGreske.FieldByName("greska").SetAsInteger(cdsGreske.FieldByName("greska").AsInteger() + kParkirano);
            cdsGreske.Post();
        }
        const int greska = cdsGreske.FieldByName("greska").AsInteger();
        const bool parkiran = greska >= kParkirano;
        const bool poslat = parkiran && SviPoslati(guid);
        const Drzanje drzanje = poslat ? CentarDrziPaket(guid) : Drzanje::Nista;
        if (drzanje == Drzanje::Ceo) continue;

        // A failed delete stops the run: the service must never hold a batch twice.
        restapi::Posalji(*Helper, adresa, restapi::kBrisiPazar, restapi::ZahtevGuid(guid)).DajVrednost();
        if (parkiran) {
            if (poslat)
                Loguj(std::string(drzanje == Drzanje::Nista ? "Centrala nema nijedan racun paketa"
                                                            : "Centrala nema sve racune paketa") +
                          ", dan se ponovo salje: " + platform::DateToStr(datum) + " GUID: " + guid,
                      Critical);
            // Receipts still 'P' too: left so, their day would be chosen again at once,
            // before a late write of the service could show, and the centre not asked again.
            VratiNeposlate(guid);
            continue;
        }
        cdsGreske.Edit();
        cdsGreske.FieldByName("greska").SetAsInteger(greska == -1 ? 300 : greska + 200);
        cdsGreske.Post();
        VratiNeposlate(guid);
    }

    return PrimeniDnevnik(cdsGreske);
}

bool Tdm_slanje_prodajeAPI::SviPoslati(const std::string& guid) {
    cdsPoslatiRacuni.Close();
    cdsPoslatiRacuni.ParamByName("guid").SetAsString(guid);
    cdsPoslatiRacuni.Open();
    const int poslato = cdsPoslatiRacuni.FieldByName("poslato").AsInteger();
    const bool svi = poslato > 0 && poslato == cdsPoslatiRacuni.FieldByName("racuna").AsInteger();
    cdsPoslatiRacuni.Close();
    return svi;
}

Tdm_slanje_prodajeAPI::Drzanje Tdm_slanje_prodajeAPI::CentarDrziPaket(const std::string& guid) {
    if (!CentarDrzi(guid)) return Drzanje::Nista;
    const int centralno = cdsDrugaProvera.FieldByName("BROJ").AsInteger();
    cdsRacuniPaketa.Close();
    cdsRacuniPaketa.ParamByName("guid").SetAsString(guid);
    cdsRacuniPaketa.Open();
    const int lokalno = cdsRacuniPaketa.FieldByName("BROJ").AsInteger();
    cdsRacuniPaketa.Close();
    return centralno >= lokalno ? Drzanje::Ceo : Drzanje::Deo;
}

void Tdm_slanje_prodajeAPI::VratiNeposlate(const std::string& guid) {
    DirektnaNaredba vrati(*Helper, slanje_prodaje_sql::kVratiNeposlate);
    vrati.Naredba().ParamByName("GUID").SetAsString(guid);
    vrati.Naredba().Execute();
}

// Each run names every such day, so that a day the service keeps failing is never quiet.
void Tdm_slanje_prodajeAPI::NajaviVraceneDane() {
    cdsVraceniDani.Close();
    cdsVraceniDani.Open();
    for (cdsVraceniDani.First(); !cdsVraceniDani.Eof(); cdsVraceniDani.Next()) {
        const std::string dan = platform::DateToStr(cdsVraceniDani.FieldByName("DATUMDPO").AsDateTime()) +
                                " magacin: " + cdsVraceniDani.FieldByName("SIFRA_MAGACINA").AsString();
        if (cdsVraceniDani.FieldByName("ODLOZEN").AsInteger() != 0)
            Loguj("Dan koji centrala nema ceka sat od poslednjeg slanja: " + dan, Critical);
        else
            Loguj("Dan koji centrala nema ponovo ide na slanje: " + dan, Critical);
    }
    cdsVraceniDani.Close();
}
