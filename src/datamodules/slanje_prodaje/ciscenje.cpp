// The clean-up of failed batches: each is deleted at the service and withdrawn in the
// sending log; its receipts go back to unsent, unless its day had too many tries, when
// the batch is parked with its receipts as they were. A parked batch whose receipts are
// marked sent stays at the service, as the centre would lose a day that the shop never
// offers again; one whose receipts are not is deleted there, as its day goes again as a
// new batch. Its line names it for the operator who reconciles them.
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
        cdsPokusaji.Open();
        const std::string guid = cdsGreske.FieldByName("guid_slanja").AsString();
        if (cdsPokusaji.FieldByName("pokusaji").AsInteger() > kNajviseDrugihPokusaja) {
            Loguj("Datum ima previse pokusaja: " + platform::DateToStr(datum) + " GUID: " + guid, Critical);
            cdsGreske.Edit();
            cdsGreske.FieldByName("greska").SetAsInteger(cdsGreske.FieldByName("greska").AsInteger() + kParkirano);
            cdsGreske.Post();
        }
        const int greska = cdsGreske.FieldByName("greska").AsInteger();
        if (greska >= kParkirano && PoslatiRacuni(guid)) continue;

        // A failed delete stops the run: the service must never hold a batch twice.
        restapi::Posalji(*Helper, adresa, restapi::kBrisiPazar, restapi::ZahtevGuid(guid)).DajVrednost();
        if (greska >= kParkirano) continue;
        cdsGreske.Edit();
        cdsGreske.FieldByName("greska").SetAsInteger(greska == -1 ? 300 : greska + 200);
        cdsGreske.Post();

        DirektnaNaredba vrati(*Helper, slanje_prodaje_sql::kVratiNeposlate);
        vrati.Naredba().ParamByName("GUID").SetAsString(guid);
        vrati.Naredba().Execute();
    }

    return PrimeniDnevnik(cdsGreske);
}

bool Tdm_slanje_prodajeAPI::PoslatiRacuni(const std::string& guid) {
    cdsPoslatiRacuni.Close();
    cdsPoslatiRacuni.ParamByName("guid").SetAsString(guid);
    cdsPoslatiRacuni.Open();
    return cdsPoslatiRacuni.FieldByName("poslato").AsInteger() > 0;
}
