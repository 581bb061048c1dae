#pragma once
// One run of the individual receipt copy: its state and its steps, in the order the
// run takes them. Every object the run owns is released on every way out of it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/progress_bar.h"
#include "db/dataset.h"
#include "json/value.h"
#include "services/helper.h"
#include "sinhro/redovi_serije.h"

class KopiranjeNovcano {
public:
    KopiranjeNovcano(bool prodaja, int brojRacuna, ProgressBar* bar, bool obrisaniRacuni);
    KopiranjeNovcano(const KopiranjeNovcano&) = delete;
    KopiranjeNovcano& operator=(const KopiranjeNovcano&) = delete;

    bool Pokreni();

private:
    // The confirmation step: asks about the receipts sent before and stores the
    // verdicts; sets greskaProvere when either fails.
    void KorakPotvrde();
    // pitani: the receipts asked about, GUID to IDZ (a GUID a shop gave twice names both).
    void UpisiPotvrde(const json::Object& odgovorProvere, const std::multimap<std::string, int>& pitani);
    // The unsent-count report; the variant's count, or nothing when it failed.
    std::optional<int> IzvestajONeposlatim();
    // Opens the next batch; a failure logs and aborts the run.
    void IzborSerije();
    // The request build over the batch. A receipt whose group cannot be built is left
    // out with a line naming its IDZ (izostavljenRacun); the others go on.
    void FormiranjeZahteva();
    // The rows of the whole batch, or nothing when they cannot be read at once.
    std::unique_ptr<RedoviSerije> ProcitajSeriju();
    // Adds one receipt's group to zahtev and its IDZ to listaIdz, or logs why it is
    // left out; throws when the group cannot be built. Its rows come from serija, or
    // are read for it alone without one.
    void GrupaRacuna(int idz, RedoviSerije* serija);
    void TragZahteva();
    void Slanje();
    void OznaciPoslate();
    // Releases what the run holds: the request, the list of its receipts, the utility
    // object and the private connections module.
    void Oslobodi();

    // Parameters.
    const bool novaProdaja;
    const int max_broj_prenosa;
    ProgressBar* const progressBar;
    const bool obrisani;

    // Owned for the whole run.
    std::unique_ptr<TKonekcije> privatneKonekcije;
    std::unique_ptr<THelper> helper;
    std::string adresa;  // "http://" + sinhroApi + ":" + sinhroApiPort
    // Owned by the sending phase.
    std::optional<json::Object> zahtev;
    std::vector<int> listaIdz;

    // Flags and the datasets chosen by the variant (members of dmKopi).
    bool greskaProvere = false;
    bool greskaSlanja = false;
    bool izostavljenRacun = false;  // a receipt of the batch stays unsent this run
    db::DataSet* potvrde = nullptr;
    db::DataSet* cdsZaSlanje = nullptr;
    db::DataSet* cdsObracun = nullptr;
    db::DataSet* cdsZaglavlje = nullptr;
    int brojZaSlanje = 0;
};
