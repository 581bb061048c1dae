#pragma once
// A shop for the receipt copy: its local ("baza2006"), central ("bat_2006") and
// replication ("sinhro") fixture databases, confQV.json naming the fake central
// service and the local database's direct connection, dbxconnections.ini, the log in
// a folder of its own, and the global Konekcije and dmKopi over them. The shop is
// warehouse 12, database id 12. The fixture's own receipts are removed, so each test
// stages the receipts it needs through the test's own attachment.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "fakes/central_service.h"
#include "services/instalacija.h"
#include "support/env_setting.h"
#include "support/fixture_db.h"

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

class OkruzenjeKopiranja {
public:
    // logNivo: the minimum level written into confQV.json ("Debug" lets every line through).
    explicit OkruzenjeKopiranja(const std::string& logNivo = "Debug");
    ~OkruzenjeKopiranja();
    OkruzenjeKopiranja(const OkruzenjeKopiranja&) = delete;
    OkruzenjeKopiranja& operator=(const OkruzenjeKopiranja&) = delete;

    // Regular receipts (MP_FISK_Z, INVOICE, JQ_OBRACUN) or deleted ones
    // (MP_FISK_Z_OBRISAN, JQ_OBRACUN_OBRISAN).
    void Dodaj(const Racun& racun, bool obrisan = false);
    // POSLATO of the receipt, "<null>" for NULL, "" when there is no such receipt.
    std::string Poslato(int idz, bool obrisan = false);

    // Statements and queries on the test's own attachments; the first column of every
    // row, NULL as "<null>".
    void Izvrsi(db::Connection& veza, const std::string& sql);
    std::vector<std::string> Kolona(db::Connection& veza, const std::string& select);
    db::Connection& Lokalna() { return *vezaLokalna_; }
    const test_support::FixtureDatabase& LokalnaBaza() const { return lokalna_; }
    db::Connection& Centralna() { return *vezaCentralna_; }

    // dbxconnections.ini with the central database's entry on a loopback port where no
    // server listens (or back where it is).
    void CentralnaDostupna(bool dostupna) const;

    void Debug(bool postoji) const;      // debug.txt in the start folder
    void DebugJson(bool postoji) const;  // debug.txtjson beside it
    std::vector<std::string> LinijeLoga() const;  // the central log's lines so far
    // The lines since oznaka (a count of lines) as "<level> - <text>".
    std::vector<std::string> LinijeOd(std::size_t oznaka) const;
    std::size_t Oznaka() const { return LinijeLoga().size(); }

    // The bodies the fake received on a path, in order.
    std::vector<std::string> Zahtevi(const std::string& putanja) const;

    fakes::CentralService servis;

private:
    test_services::Instalacija instalacija_;
    test_support::EnvSetting logFolder_;
    test_support::FixtureDatabase lokalna_;
    test_support::FixtureDatabase centralna_;
    test_support::FixtureDatabase sinhro_;
    std::unique_ptr<db::Connection> vezaLokalna_;
    std::unique_ptr<db::Connection> vezaCentralna_;
};

}  // namespace kopiranje_test
