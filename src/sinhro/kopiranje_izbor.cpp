// The unsent-count report and the choice of the next batch.
#include <string>

#include "datamodules/kopi/dm_kopi.h"
#include "datamodules/zapis.h"
#include "platform/date_time.h"
#include "platform/exception.h"
#include "services/globalne_vrednosti.h"
#include "services/logging.h"
#include "sinhro/kopiranje_novcano_run.h"
#include "sinhro/napredak_kopiranja.h"

namespace {

std::string Sada() { return platform::DateTimeToStr(platform::DateTime::Now()); }

}  // namespace

std::optional<int> KopiranjeNovcano::IzvestajONeposlatim() {
    // The shop's row carries the regular receipts whichever kind this run sends.
    const int prijavljeno = dmKopi->SetInfoSlanja(SIFRA_MAGACINA.load());
    UpisiDebugLog("Slanje... broj neprenetih: " + std::to_string(prijavljeno) + " " + Sada());
    // A regular run takes the count just made for the shop's row: nothing of this run has
    // changed the local database since (the row is in the central one).
    const int neposlatih = obrisani ? dmKopi->BrojNeprenetih(true) : prijavljeno;
    if (!dmKopi->BrojanjeUspelo()) return std::nullopt;
    // No batch takes them, so they are named once a run rather than once a receipt.
    if (const int bezGuida = dmKopi->BezGuida(); bezGuida > 0)
        Loguj(std::string(obrisani ? "Broj obrisanih racuna bez GUID-a: " : "Broj racuna bez GUID-a: ") +
                  std::to_string(bezGuida) + ", ne saljem ih.",
              Critical);
    return neposlatih;
}

void KopiranjeNovcano::IzborSerije() {
    UpisiDebugLog(obrisani
                      ? "* * * * * * * * * S T A R T  K O P I R A NJ A  O B R I S A N I H* * * * * * * * * * *"
                      : "* * * * * * * * * S T A R T  K O P I R A NJ A  * * * * * * * * * * *");
    cdsZaSlanje = obrisani ? &dmKopi->cdsZLObrisano : &dmKopi->cdsZL;
    try {
        cdsZaSlanje->Close();
        cdsZaSlanje->ParamByName("broj_racuna").SetAsInteger(max_broj_prenosa);
        cdsZaSlanje->Open();
        cdsZaSlanje->First();
        brojZaSlanje = cdsZaSlanje->RecordCount();
        UpisiDebugLog("* * * * * * *   KopiranjeNovcanoMPfisk::recordCount=" + std::to_string(brojZaSlanje));
    } catch (const platform::Exception& e) {
        Loguj("Kopiraj_podatke2 - greska41  " + e.Message() + " " + Sada(), Critical);
        throw platform::Abort();
    }
    if (progressBar != nullptr) PostaviMaksimum(*progressBar, brojZaSlanje);
    UpisiDebugLog("Kopiraj_podatke2.2 ");
    UpisiDebugLog("1 dmKopi->cdsZL->RecordCount = " + std::to_string(brojZaSlanje) +
                  "  max_broj_prenosa= " + std::to_string(max_broj_prenosa) + " idz:" +
                  (cdsZaSlanje->IsEmpty() ? std::string() : cdsZaSlanje->FieldByName("idz").AsString()));
    UpisiDebugLog("Kopiraj_podatke2.1 ");
}
