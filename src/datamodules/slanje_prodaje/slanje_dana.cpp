// The upload of one day and one warehouse: the takings report when the settings ask for
// it, the check for receipts not fiscalised, the last look at the centre for a day sent
// back from a parked batch, the marking, the sending-log row, the stock
// refresh, the receipts and the closing of the row.
#include <memory>
#include <string>

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/dnevni_pazar/dnevni_pazar.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "datamodules/zapis.h"
#include "platform/exception.h"
#include "restapi/adresa_servisa.h"
#include "services/globalne_vrednosti.h"
#include "services/logging.h"

namespace {

// An integer setting of a settings row, the dataset opened when it is closed.
int Podesavanje(db::DataSet& skup, const char* polje) {
    if (!skup.Active()) skup.Open();
    return skup.FieldByName(polje).AsInteger();
}

std::string Sada() { return platform::DateTimeToStr(platform::DateTime::Now()); }

}  // namespace

// Both refusals collapse here: Odbijen and Prekinut each give false, so a caller of this form
// cannot tell a day that may simply wait from one that stopped.
bool Tdm_slanje_prodajeAPI::PosaljiPodatkeInterno(int sifraMagacina, platform::DateTime dan) {
    return PosaljiDan(sifraMagacina, dan) == IshodDana::Poslat;
}

// GODINA and DatumSlanja are set before any step because the later ones read them as members. The
// address is read once, so the stock refresh uses the same one throughout.
Tdm_slanje_prodajeAPI::IshodDana Tdm_slanje_prodajeAPI::PosaljiDan(int sifraMagacina, platform::DateTime dan) {
    GODINA = dan.Year();
    DatumSlanja = dan;
    const std::string adresa = restapi::AdresaServisa(*Helper)->DajVrednost();

    try {
        // The control takings switch is read from the private basic module's settings. Any
        // exception while it is read or sent ends the day as Prekinut before anything is marked.
        if (Podesavanje(Osnovni->cdsSystemMP, "PREBACI_KONTROLNI_PAZAR") == 1) {
            ZapisiAkoDebug("Tdm_slanje_prodaje    Prebacuje kontrolni pazar PosaljiPodatkeInterno() mm/dd/yyyy " +
                               DatumZaLog(DatumSlanja),
                           Debug);
            DM_dnevni_pazarAPI->PosaljiPazar(sifraMagacina, DatumSlanja);
        }
    } catch (...) {
        Loguj("Tdm_slanje_prodaje    greska dnevni_pazar ", Critical);
        return IshodDana::Prekinut;
    }

    try {
        // This switch comes from DataModule1's settings, not the private basic module's.
        if (Podesavanje(DataModule1->cdsSystemMP, "proveri_nefisk_racune") == 1) {
            const int broj = DM_dnevni_pazarAPI->BrojNefiskalizovanih(sifraMagacina, dan);
            // With, say, 3 receipts not yet fiscalised, the day is refused (Odbijen) rather than
            // stopped, so a run may move on to another day; nothing is marked yet.
            if (broj > 0) {
                Loguj("Imate " + std::to_string(broj) + " racuna koji nisu pusteni na poresku upravu!!!", Critical);
                return IshodDana::Odbijen;
            }
        }
    } catch (...) {
        Loguj("Tfrm_knjigovodstvoJQ::btSyncClick greska dnevni_pazar ", Critical);
        return IshodDana::Prekinut;
    }

    // The centre is checked before the marking, so a refused day leaves no receipt in 'P' and
    // opens no sending-log row.
    if (!RanijiPaketiSlobodni(sifraMagacina, dan)) return IshodDana::Odbijen;

    if (AzurirajStatusPreSlanja(sifraMagacina, DatumSlanja) == 0) {
        Loguj("Tdm_slanje_prodaje::PosaljiPodatkeInterno() AzurirajStatusPreSlanja = 0 Nije uspelo azuriranje pre "
               "slanja!!!",
               Critical);
        return IshodDana::Prekinut;
    }

    // D1 and D2 are the same day, so the list holds that one day's receipts of the warehouse. It
    // is opened only after the marking.
    cdsNovcano.Close();
    cdsNovcano.ParamByName("D1").SetAsDateTime(DatumSlanja);
    cdsNovcano.ParamByName("D2").SetAsDateTime(DatumSlanja);
    cdsNovcano.ParamByName("SM").SetAsInteger(sifraMagacina);
    cdsNovcano.Open();

    UpisiDebugLog("Slanje za datum:" + platform::DateToStr(DatumSlanja) +
                  " Tdm_slanje_prodaje    * * * * * * * * * * * * * * *  POCETAK PREBACIVANJA PRODAJE NA SERVER    "
                  "BROJ RACUNA= " +
                  std::to_string(cdsNovcano.RecordCount()) + " sifra_magacina=" + std::to_string(sifraMagacina));

    int id = -1;
    {
        // The daily takings module lives only for this block, long enough to open the sending-log
        // row. The row's day is taken from the current row of the receipt list.
        TDM_dnevni_pazarAPI dnevnik(VlasnikModula::Kreator);
        id = dnevnik.OtvoriDnevnikSlanja(sifraMagacina, cdsNovcano.FieldByName("datumdpo").AsDateTime(), GUID_SLANJA,
                                         GUID_PROIZVODNJA);
    }
    // A negative id means the row could not be opened, and nothing is sent for the day.
    if (id < 0) {
        Loguj("Greska kod upisivanja u FiskalnaDnevnikSlanja Tdm_slanje_prodajeAPI::PosaljiPodatke1 i ne mogu da "
               "nastavim!!!",
               Critical);
        return IshodDana::Prekinut;
    }

    bool poslato = false;
    try {
        // A refused stock refresh has already logged its reason. The day then ends before the
        // receipts and before ZatvoriDnevnikSlanja.
        if (!OsveziLager(sifraMagacina, DatumSlanja, GODINA, adresa)) return IshodDana::Prekinut;
        poslato = PosaljiPodatke(sifraMagacina);
        // The row is closed whatever PosaljiPodatke returned. An exception from any of these three
        // steps ends the day as Prekinut after one log line.
        DM_dnevni_pazarAPI->ZatvoriDnevnikSlanja(id);
    } catch (...) {
        ZapisiUhvacenu("Tdm_slanje_prodaje  Greska pri slanju podataka: ",
                       Sada() + "Tdm_slanje_prodaje Nedefinisana greska pri slanju podataka");
        return IshodDana::Prekinut;
    }
    Loguj(Sada() + "Tdm_slanje_prodaje    Zavrseno kolvira", Debug);
    // The day counts as Poslat only when PosaljiPodatke reported the receipts sent and the sent
    // day marked.
    return poslato ? IshodDana::Poslat : IshodDana::Prekinut;
}
