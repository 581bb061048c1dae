// The unsent-count report, the choice of the next batch, the queue of waiting receipts
// that the batch is taken from and the report of the receipts that cannot be read.
#include <limits>
#include <string>
#include <vector>

#include "datamodules/kopi/dm_kopi.h"
#include "datamodules/zapis.h"
#include "db/read_transaction.h"
#include "db/statement.h"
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
    necitljivi = &dmKopi->Necitljivi(obrisani);
    sada = dmKopi->SatNecitljivih();
    std::vector<int> izabrani;
    try {
        // The receipts waiting for their next try are passed over, so the batch reads as
        // many more.
        RedCekanja red = OtvoriSeriju(static_cast<std::size_t>(max_broj_prenosa) + necitljivi->Broj());
        const auto ceka = [this](int idz) { return CekaPonovniPokusaj(idz); };
        izabrani = red.Uzmi(static_cast<std::size_t>(max_broj_prenosa), ceka);
        if (red.Potpun()) necitljivi->ZadrziMedju(red.Poznati());
        brojZaSlanje = static_cast<int>(izabrani.size());
        UpisiDebugLog("* * * * * * *   KopiranjeNovcanoMPfisk::recordCount=" + std::to_string(brojZaSlanje));
    } catch (const platform::Exception& e) {
        Loguj("Kopiraj_podatke2 - greska41  " + e.Message() + " " + Sada(), Critical);
        throw platform::Abort();
    }
    if (progressBar != nullptr) PostaviMaksimum(*progressBar, brojZaSlanje);
    UpisiDebugLog("Kopiraj_podatke2.2 ");
    UpisiDebugLog("1 dmKopi->cdsZL->RecordCount = " + std::to_string(brojZaSlanje) +
                  "  max_broj_prenosa= " + std::to_string(max_broj_prenosa) + " idz:" +
                  (izabrani.empty() ? std::string() : std::to_string(izabrani.front())));
    UpisiDebugLog("Kopiraj_podatke2.1 ");
}

RedCekanja KopiranjeNovcano::OtvoriSeriju(std::size_t granica) {
    cdsZaSlanje->Close();
    cdsZaSlanje->ParamByName("broj_racuna").SetAsInteger(static_cast<int>(granica));
    cdsZaSlanje->Open();
    std::vector<int> kljucevi;
    for (cdsZaSlanje->First(); !cdsZaSlanje->Eof(); cdsZaSlanje->Next())
        kljucevi.push_back(cdsZaSlanje->FieldByName("idz").AsInteger());
    RedCekanja red;
    // Fewer than asked for: these are all the receipts still waiting to be sent.
    red.Dodaj(kljucevi, kljucevi.size() < granica);
    return red;
}

std::vector<int> KopiranjeNovcano::SviNaCekanju() {
    // Read through a cursor keeping only the keys: the queue may be long.
    db::Statement upit(cdsZaSlanje->GetConnection(), cdsZaSlanje->Sql());
    upit.SetReadOnly(true);
    upit.ParamByName("broj_racuna").SetAsInteger(std::numeric_limits<int>::max());
    std::vector<int> kljucevi;
    for (upit.Open(); !upit.Eof(); upit.Next()) kljucevi.push_back(upit.FieldByName("idz").AsInteger());
    upit.Close();
    return kljucevi;
}

bool KopiranjeNovcano::CekaPonovniPokusaj(int idz) const { return necitljivi->Ceka(idz, sada); }

std::vector<int> KopiranjeNovcano::Izaberi(RedCekanja& red, std::size_t slobodnih) {
    const auto ceka = [this](int idz) { return CekaPonovniPokusaj(idz); };
    std::vector<int> izabrani = red.Uzmi(slobodnih, ceka);
    if (izabrani.size() < slobodnih && !red.Potpun()) {
        // Unreadable receipts took the batch's rows: the rest of the queue, in one read,
        // however many of them there are.
        red.Dodaj(SviNaCekanju(), true);
        const std::vector<int> dalje = red.Uzmi(slobodnih - izabrani.size(), ceka);
        izabrani.insert(izabrani.end(), dalje.begin(), dalje.end());
    }
    return izabrani;
}

void KopiranjeNovcano::ZadrziCekajuce(RedCekanja& red) {
    if (!red.Potpun() && !necitljivi->SviMedju(red.Poznati())) {
        // One of them was not among the batch's rows: it has left the queue, or waits
        // further on.
        const db::ReadTransaction citanje(cdsZaSlanje->GetConnection());
        red.Dodaj(SviNaCekanju(), true);
    }
    if (red.Potpun()) necitljivi->ZadrziMedju(red.Poznati());
}

bool KopiranjeNovcano::SviCitljivi() {
    if (necitljivi == nullptr || necitljivi->Broj() == 0) return true;
    // One line a run for all of them: each was named once when it was first found.
    Loguj(std::string(obrisani ? "Broj obrisanih racuna koji ne mogu da se procitaju: "
                               : "Broj racuna koji ne mogu da se procitaju: ") +
              std::to_string(necitljivi->Broj()) + ", ponovo ih pokusavam za sat.",
          Critical);
    return false;
}
