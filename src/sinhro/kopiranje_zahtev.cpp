// The body of the "/sinhro/insert" request: one group per receipt of the batch, under
// the receipt's GUID.
#include <memory>
#include <string>
#include <vector>

#include "datamodules/kopi/dm_kopi.h"
#include "datamodules/zapis.h"
#include "db/read_transaction.h"
#include "platform/caught_error.h"
#include "sinhro/grupa_racuna.h"
#include "sinhro/kopiranje_novcano_run.h"
#include "sinhro/lista_kljuceva.h"
#include "sinhro/napredak_kopiranja.h"

namespace {

// The rows of a conversion; a failed one throws its message.
json::Array Redovi(const TRezultat<json::Array*>& konverzija) {
    return std::move(*Preuzmi(konverzija));
}

}  // namespace

void KopiranjeNovcano::FormiranjeZahteva() {
    cdsObracun = obrisani ? &dmKopi->cdsSLObrisano : &dmKopi->cdsSL;
    cdsZaglavlje = obrisani ? &dmKopi->cdsZLFullObrisano : &dmKopi->cdsZLFull;
    zahtev.emplace();
    listaIdz.clear();
    std::unique_ptr<RedoviSerije> serija;
    {
        // The batch and all its rows in one transaction: one for each query would cost
        // the server an end of a transaction each. It ends before the loop, whose
        // progress callbacks wait for the main thread.
        const db::ReadTransaction citanje(cdsZaSlanje->GetConnection());
        // Read again: what was counted may have changed meanwhile.
        cdsZaSlanje->Close();
        cdsZaSlanje->Open();
        serija = ProcitajSeriju();
    }
    Loguj("Formiranje JSONa za slanje", Debug);

    for (cdsZaSlanje->First(); !cdsZaSlanje->Eof(); cdsZaSlanje->Next()) {
        if (progressBar != nullptr) PovecajNapredak(*progressBar);
        int idz = 0;
        try {
            idz = cdsZaSlanje->FieldByName("idz").AsInteger();
            GrupaRacuna(idz, serija.get());
        } catch (...) {
            // A receipt that cannot be read must not hold back the others of its batch:
            // it stays unsent and the next run tries it again.
            const std::string prefiks = "Neuspeh pri formiranju JSONa za racune. ";
            Loguj(platform::DescribeCurrentError().Described(prefiks, prefiks, prefiks) + " (IDZ=" +
                      std::to_string(idz) + ")",
                  Critical);
            izostavljenRacun = true;
        }
    }
}

std::unique_ptr<RedoviSerije> KopiranjeNovcano::ProcitajSeriju() {
    std::vector<int> idzovi;
    for (cdsZaSlanje->First(); !cdsZaSlanje->Eof(); cdsZaSlanje->Next())
        idzovi.push_back(cdsZaSlanje->FieldByName("idz").AsInteger());
    if (idzovi.empty() || idzovi.size() > lista_kljuceva::kNajvise) return nullptr;
    try {
        return std::make_unique<RedoviSerije>(*dmKopi, obrisani, idzovi);
    } catch (...) {
        // Each receipt is then read on its own, and a row that cannot be read holds back
        // its own receipt only.
        return nullptr;
    }
}

void KopiranjeNovcano::GrupaRacuna(int idz, RedoviSerije* serija) {
    json::Array fakture;
    json::Array zaglavlje;
    json::Array obracun;
    db::DataSet* glava = cdsZaglavlje;
    if (serija != nullptr) {
        if (!obrisani) fakture = Redovi(helper->CdsUJson(serija->Fakture(idz)));
        glava = &serija->Zaglavlje(idz);
        zaglavlje = Redovi(helper->CdsUJson(*glava));
        obracun = Redovi(helper->CdsUJson(serija->Obracun(idz)));
    } else {
        // The receipt's rows in one transaction: one for each query would cost the server
        // an end of a transaction each.
        const db::ReadTransaction citanje(cdsZaglavlje->GetConnection());
        cdsObracun->Close();
        cdsZaglavlje->Close();
        if (!obrisani) {
            db::DataSet& cdsIL = dmKopi->cdsIL;
            cdsIL.Close();
            cdsIL.ParamByName("IDZ").SetAsInteger(idz);
            fakture = Redovi(helper->CdsUJson(cdsIL));
        }
        cdsZaglavlje->ParamByName("IDZ").SetAsInteger(idz);
        cdsObracun->ParamByName("IDZ").SetAsInteger(idz);
        zaglavlje = Redovi(helper->CdsUJson(*cdsZaglavlje));
        obracun = Redovi(helper->CdsUJson(*cdsObracun));
    }

    // A receipt that cannot be named to the service is not sent, and so not marked.
    if (glava->IsEmpty()) {
        Loguj("Racun IDZ=" + std::to_string(idz) + " vise ne postoji, ne saljem ga.", Critical);
        return;
    }
    glava->First();
    const std::string guid = glava->FieldByName("GUID").AsString();
    if (guid.empty()) {
        Loguj("Racun IDZ=" + std::to_string(idz) + " nema GUID, ne saljem ga.", Critical);
        return;
    }
    zahtev->Add(guid, obrisani ? GrupaObrisanogRacuna(std::move(zaglavlje), std::move(obracun))
                               : GrupaRegularnogRacuna(std::move(zaglavlje), std::move(fakture), std::move(obracun)));
    listaIdz.push_back(idz);
}
