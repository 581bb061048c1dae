// The body of the "/sinhro/insert" request: one group per receipt of the batch, under
// the receipt's GUID.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodules/kopi/dm_kopi.h"
#include "datamodules/zapis.h"
#include "db/field.h"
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
    Loguj("Formiranje JSONa za slanje", Debug);
    std::optional<RedCekanja> red;
    try {
        red = GrupeZahteva();
    } catch (...) {
        // Once the request holds receipts, a lost connection ends its building: what was
        // built goes, after its last look on a new attachment, and the run fails. Dropping
        // it would leave a second receipt whose read ends the connection to hold back the
        // readable ones of every run. The receipts whose read lost it were counted; the
        // rest of the queue is looked at by the next run.
        if (listaIdz.empty() || !VezaPrekinuta()) throw;
        NeuspehSlanja();
        return;
    }
    if (red) ZadrziCekajuce(*red);
}

std::optional<RedCekanja> KopiranjeNovcano::GrupeZahteva() {
    const auto najvise = static_cast<std::size_t>(max_broj_prenosa);
    std::optional<RedCekanja> red;
    int maksimum = brojZaSlanje;
    while (listaIdz.size() < najvise) {
        std::vector<int> izabrani;
        std::unique_ptr<RedoviSerije> serija;
        const bool prva = !red.has_value();
        {
            // The batch and all its rows in one transaction: one for each query would cost
            // the server an end of a transaction each. It ends before the groups are built,
            // whose progress callbacks wait for the main thread.
            const db::ReadTransaction citanje(cdsZaSlanje->GetConnection());
            // Read again: what was counted may have changed meanwhile. The receipts
            // waiting for their next try are passed over, so the batch reads as many more.
            if (prva) red = OtvoriSeriju(najvise + necitljivi->Broj());
            izabrani = Izaberi(*red, najvise - listaIdz.size());
            serija = ProcitajSeriju(izabrani);
        }
        if (izabrani.empty()) break;
        if (!prva && progressBar != nullptr) {
            maksimum += static_cast<int>(izabrani.size());
            ProduziMaksimum(*progressBar, maksimum);
        }
        GrupeRacuna(izabrani, serija.get());
    }
    return red;
}

void KopiranjeNovcano::GrupeRacuna(const std::vector<int>& izabrani, RedoviSerije* serija) {
    for (const int idz : izabrani) {
        if (progressBar != nullptr) PovecajNapredak(*progressBar);
        // Attached before its own read, so that only that read can lose the connection.
        const bool gubiVezu = necitljivi->GubiVezu(idz);
        if (gubiVezu) dmKopi->cdsZL.GetConnection().Open();
        try {
            GrupaRacuna(idz, serija);
            necitljivi->Zaboravi(idz);
        } catch (...) {
            // A lost connection is as a rule no fault of the receipt: the run fails, and the
            // receipt goes at the next run like any other. Once its reads have lost it in two
            // runs in a row, its own read losing it again makes it unreadable, and the run
            // goes on with the next receipt on a new attachment.
            if (VezaPrekinuta() && !gubiVezu) {
                necitljivi->VezaIzgubljena({idz});
                throw;
            }
            // A receipt that cannot be read must not hold back the others: it stays unsent
            // and gives its place to the next receipt until its next try. It is named once;
            // each run counts those still waiting.
            const std::string prefiks = "Neuspeh pri formiranju JSONa za racune. ";
            const std::string greska = platform::DescribeCurrentError().Described(prefiks, prefiks, prefiks);
            if (necitljivi->Zapamti(idz, sada)) Loguj(greska + " (IDZ=" + std::to_string(idz) + ")", Critical);
        }
    }
}

std::unique_ptr<RedoviSerije> KopiranjeNovcano::ProcitajSeriju(const std::vector<int>& izabrani) {
    if (izabrani.empty() || izabrani.size() > lista_kljuceva::kNajvise) return nullptr;
    // Reads of one of them lost the connection in two runs in a row: each is read on its
    // own, so that such a receipt takes only itself out.
    if (std::any_of(izabrani.begin(), izabrani.end(), [this](int idz) { return necitljivi->GubiVezu(idz); }))
        return nullptr;
    try {
        return std::make_unique<RedoviSerije>(*dmKopi, obrisani, izabrani);
    } catch (...) {
        if (VezaPrekinuta()) {
            necitljivi->VezaIzgubljena(izabrani);
            throw;
        }
        // Each receipt is then read on its own, and a row that cannot be read holds back
        // its own receipt only.
        return nullptr;
    }
}

bool KopiranjeNovcano::VezaPrekinuta() {
    // Every dataset of the copy on the shop's database shares this connection.
    db::Connection& veza = dmKopi->cdsZL.GetConnection();
    if (veza.Ping()) return false;
    veza.Close();
    return true;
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
    // Its rows may be read well after the queue was: a receipt that meanwhile went another
    // way (marked sent, no longer to be sent) is neither sent nor marked again.
    const db::Field& poslato = glava->FieldByName("POSLATO");
    if (poslato.IsNull() || poslato.AsInteger() >= 1) return;
    const std::string guid = glava->FieldByName("GUID").AsString();
    if (guid.empty()) {
        Loguj("Racun IDZ=" + std::to_string(idz) + " nema GUID, ne saljem ga.", Critical);
        return;
    }
    zahtev->Add(guid, obrisani ? GrupaObrisanogRacuna(std::move(zaglavlje), std::move(obracun))
                               : GrupaRegularnogRacuna(std::move(zaglavlje), std::move(fakture), std::move(obracun)));
    listaIdz.push_back(idz);
}
