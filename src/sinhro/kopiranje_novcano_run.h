#pragma once
// One run of the individual receipt copy: its state and its steps, in the order the
// run takes them. Every object the run owns is released on every way out of it.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/kopi/necitljivi_racuni.h"
#include "datamodules/progress_bar.h"
#include "db/dataset.h"
#include "json/value.h"
#include "services/helper.h"
#include "sinhro/red_cekanja.h"
#include "sinhro/redovi_serije.h"

class KopiranjeNovcano {
public:
    KopiranjeNovcano(bool prodaja, int brojRacuna, ProgressBar* bar, bool obrisaniRacuni);
    KopiranjeNovcano(const KopiranjeNovcano&) = delete;
    KopiranjeNovcano& operator=(const KopiranjeNovcano&) = delete;

    bool Pokreni();

private:
    // The run itself, under the module's lock.
    bool Kopiraj();
    // The confirmation step: asks about the receipts sent before and stores the
    // verdicts; sets greskaProvere when either fails.
    void KorakPotvrde();
    // pitani: the receipts asked about, GUID to IDZ (a GUID a shop gave twice names both).
    void UpisiPotvrde(const json::Object& odgovorProvere, const std::multimap<std::string, int>& pitani);
    // The unsent-count report; the variant's count, or nothing when it failed.
    std::optional<int> IzvestajONeposlatim();
    // Opens the next batch; a failure logs and aborts the run.
    void IzborSerije();
    // Opens the batch dataset on the first granica waiting receipts, in the batch's
    // order, and returns them as the start of the queue (the whole queue when fewer wait).
    RedCekanja OtvoriSeriju(std::size_t granica);
    // Every waiting receipt, in the batch's order: the batch's query read to its end.
    std::vector<int> SviNaCekanju();
    // A receipt found unreadable that is not yet due for its next try.
    bool CekaPonovniPokusaj(int idz) const;
    // Up to slobodnih receipts of the queue not yet handed out, passing over those that
    // wait for their next try; when the queue read so far runs short, the rest of it is
    // read once.
    std::vector<int> Izaberi(RedCekanja& red, std::size_t slobodnih);
    // Forgets the unreadable receipts that no longer wait; reads the rest of the queue
    // when one of them was not among the receipts read.
    void ZadrziCekajuce(RedCekanja& red);
    // The request build: readable receipts of the queue, in order, until the request
    // holds max_broj_prenosa or none is left; those due for their next try are tried
    // on the way. A receipt whose group cannot be built is left out and remembered; the
    // first time it is named in a line with its IDZ. A local connection lost once the
    // request holds receipts ends the build with them (the run fails); lost before, it
    // leaves the build as an error.
    void FormiranjeZahteva();
    // The groups of the request, batch after batch; returns the queue as far as it was
    // read (none when no batch was). Errors leave it, a lost local connection among
    // them.
    std::optional<RedCekanja> GrupeZahteva();
    // The rows of the chosen receipts, or nothing when they cannot be read at once;
    // throws when the local connection was lost.
    std::unique_ptr<RedoviSerije> ProcitajSeriju(const std::vector<int>& izabrani);
    // Adds one receipt's group to zahtev and its IDZ to listaIdz, or logs why it is
    // left out; throws when the group cannot be built. Its rows come from serija, or
    // are read for it alone without one.
    void GrupaRacuna(int idz, RedoviSerije* serija);
    // Builds the groups of the chosen receipts, remembering those that cannot be built;
    // throws when the local connection was lost.
    void GrupeRacuna(const std::vector<int>& izabrani, RedoviSerije* serija);
    // After a read failed: true when the local connection no longer answers, which is
    // then let go so that the next use attaches anew.
    bool VezaPrekinuta();
    // Just before the request goes: keeps in it, and in listaIdz, only the receipts still
    // waiting to be sent, all read again in one query (up to lista_kljuceva::kNajvise).
    void ZadrziNeposlate();
    // Names how many receipts of the run's kind wait as unreadable, when any; true when
    // none does.
    bool SviCitljivi();
    void TragZahteva();
    void Slanje();
    void OznaciPoslate();
    // Inside a catch block: the batch failed; one line names the caught error.
    void NeuspehSlanja();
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
    // The receipts of the run's kind that could not be read, and the run's moment by
    // which they are tried again.
    NecitljiviRacuni* necitljivi = nullptr;
    NecitljiviRacuni::Trenutak sada{};
    db::DataSet* potvrde = nullptr;
    db::DataSet* cdsZaSlanje = nullptr;
    db::DataSet* cdsObracun = nullptr;
    db::DataSet* cdsZaglavlje = nullptr;
    int brojZaSlanje = 0;
};
