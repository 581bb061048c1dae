#pragma once
// A shop for the uploads: the replication's shop with its fake central service (named
// in confQV.json), the global modules and dmKopi over the databases, and the test's own
// attachment to the central database. The shop is warehouse 12, database id 12. The
// fixture's own receipts are removed, so each test stages the receipts it needs.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "support/datamodules/sinhro_okruzenje.h"

namespace kopiranje_test {

// A receipt as the point-of-sale program leaves it.
struct Racun {
    int idz = 0;
    std::string guid;          // "" stores NULL
    int poslato = 0;
    int minuta = 60;           // made this many minutes ago
    int danaStar = 1;          // DATUMDPO this many days ago
    const char* placeno = "Y";
    int zavrseno = 1;
    std::vector<std::string> fakture;  // INVOICETYPE of each INVOICE row
    int stavki = 1;            // JQ_OBRACUN rows
};

// An unsent, paid receipt 46 minutes old (so a batch takes it), under the GUID "G-<idz>",
// dated danaStar days ago, with one INVOICE row of each type given.
Racun Neposlat(int idz, int danaStar, std::vector<std::string> fakture = {"Normal"});
// The receipts' GUIDs in the order of a request's groups.
std::vector<std::string> Grupe(const std::string& telo);
// How many of the lines begin with pocetak.
std::size_t Broj(const std::vector<std::string>& linije, const std::string& pocetak);

class OkruzenjeKopiranja : public sinhro_test::SinhroOkruzenje {
public:
    // logNivo: the minimum level written into confQV.json ("Debug" lets every line through).
    explicit OkruzenjeKopiranja(const std::string& logNivo = "Debug");
    ~OkruzenjeKopiranja();

    // Regular receipts (MP_FISK_Z, INVOICE, JQ_OBRACUN) or deleted ones
    // (MP_FISK_Z_OBRISAN, JQ_OBRACUN_OBRISAN).
    void Dodaj(const Racun& racun, bool obrisan = false);
    // Many at once, each table's rows in one array statement.
    void Dodaj(const std::vector<Racun>& racuni, bool obrisan = false);
    // POSLATO of the receipt, "<null>" for NULL, "" when there is no such receipt.
    std::string Poslato(int idz, bool obrisan = false);
    db::Connection& VezaCentralna() { return *vezaCentralna_; }
    // The program starts again: a new receipt-copy module, remembering nothing of the runs
    // before.
    void PonovoPokreni();

    // The central database's entry of dbxconnections.ini on a loopback port where no
    // server listens (or back where it is).
    void CentralnaDostupna(bool dostupna);
    void DebugJson() const;  // debug.txtjson beside debug.txt

    // The central log's entries since the mark as "<level> - <text>".
    std::vector<std::string> LinijeOd(std::size_t oznaka) const;
    std::size_t Oznaka() const { return shop.Log().Mark(); }
    // The bodies the fake received on a path, in order.
    std::vector<std::string> Zahtevi(const std::string& putanja) const;

private:
    std::unique_ptr<db::Connection> vezaCentralna_;
};

}  // namespace kopiranje_test
