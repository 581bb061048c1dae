#pragma once
// Runs of the receipt copy as a test looks at them, and a shop whose own database cannot
// read some of its receipts: the lines a run wrote, the receipts its request carried,
// and a progress bar through which the shop acts while the run builds its request.
#include <functional>
#include <string>
#include <vector>

#include "datamodules/kopi/necitljivi_racuni.h"
#include "datamodules/progress_bar.h"
#include "support/sinhro/okruzenje_kopiranja.h"

namespace kopiranje_test {

inline const std::string kLinijaKvara = "Critical - Neuspeh pri formiranju JSONa za racune. ";

// The beginning of the line that counts the unreadable receipts of a kind, and the whole
// line for cekaju of them.
std::string Zbir(bool obrisani);
std::string LinijaZbira(bool obrisani, int cekaju);

// "G-od" .. "G-<od+broj-1>".
std::vector<std::string> Guidovi(int od, int broj);
// Receipts idz od.. od+broj-1, the first the oldest, each a day apart, the newest dated
// najmladji days ago.
std::vector<Racun> Niz(int od, int broj, int najmladji);

// "%Z" in sql replaced by the header table of the kind.
std::string ZaTabelu(std::string sql, bool obrisani);

// A case of a table that runs for both kinds as a test of its own: its description, with
// every character but letters and digits made "_", and the kind.
std::string NazivSlucaja(const std::string& opis, bool obrisani);

// A class of receipts of the kind that the point-of-sale program's update made
// unreadable: their calculation rows hold a quantity of 0 under a computed unit price.
struct Kvar {
    OkruzenjeKopiranja& okruzenje;
    bool obrisani;

    std::string Obracun() const { return obrisani ? "JQ_OBRACUN_OBRISAN" : "JQ_OBRACUN"; }
    void Uvedi() const;
    void Pokvari(int od, int broj) const { Postavi(od, broj, 0); }
    void Popravi(int od, int broj) const { Postavi(od, broj, 1); }

private:
    void Postavi(int od, int broj, int kolicina) const;
};

struct Kopija {
    bool uspela;
    std::vector<std::string> linije;
    std::vector<std::string> grupe;  // of the run's request; none when it sent nothing
};

// One run of ten receipts at most.
Kopija Kopiraj(OkruzenjeKopiranja& okruzenje, bool obrisani);

// A progress bar through which the shop acts while a run builds its request: the run
// moves it between its reads, on the main thread, which is the test's own.
class Kuka final : public ProgressBar {
public:
    std::function<void()> naMaksimumu;    // the batch is chosen, the request not yet begun
    std::function<void(int)> naPoziciji;  // the run turns to the receipt at that position
    void SetVisible(bool) override {}
    void SetMaximum(int) override;
    void SetPosition(int pozicija) override;
    int Position() const override { return pozicija_; }
    void Repaint() override {}

private:
    int pozicija_ = 0;
};

Kopija KopirajSaKukom(OkruzenjeKopiranja& okruzenje, bool obrisani, Kuka& kuka);

// A shop whose unreadable receipts od.. (broj of them, the newest najmladji days old) a
// run has found and remembered, at the time sat starts from; with none, no run yet.
struct SaZapamcenim {
    SaZapamcenim(bool obrisani, int od, int broj, int najmladji);
    OkruzenjeKopiranja okruzenje;
    NecitljiviRacuni::Trenutak sat{};
};

}  // namespace kopiranje_test
