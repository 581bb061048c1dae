#pragma once
// A shop installation for the replication: the local ("baza2006"), replication server
// ("sinhro") and central ("bat_2006") fixture databases, confQV.json and
// dbxconnections.ini naming them, the log in a folder of its own, and the data modules
// (DataModule1, Konekcije, DM_PROVERA_BAZE) over them when asked for. The shop is
// warehouse 12, database id 12. The test's own attachments read and stage the data.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "support/shop.h"

namespace sinhro_test {

class SinhroOkruzenje {
public:
    // logNivo: the minimum level written into confQV.json ("Debug" lets every line through).
    explicit SinhroOkruzenje(const std::string& logNivo = "Debug");
    ~SinhroOkruzenje();
    SinhroOkruzenje(const SinhroOkruzenje&) = delete;
    SinhroOkruzenje& operator=(const SinhroOkruzenje&) = delete;

    const test_support::FixtureDatabase& Lokalna() const { return shop_.Local(); }
    const test_support::FixtureDatabase& Sinhro() const { return shop_.Replication(); }
    const test_support::FixtureDatabase& Centralna() const { return shop_.Central(); }
    db::Connection& VezaLokalna() { return *vezaLokalna_; }
    db::Connection& VezaSinhro() { return *vezaSinhro_; }

    // The current folder of the installation (confQV.json, debug.txt, Sinhro.sh).
    std::string Folder() const { return shop_.Root(); }

    // The "Database" text of a dbxconnections.ini entry, then the file written again.
    void PostaviDbx(const std::string& naziv, const std::string& database);
    std::string DatabaseZa(const test_support::FixtureDatabase& baza) const;
    // confQV.json's "FB" section: the entries of the direct local and remote connections.
    void PostaviDirektne(const std::string& dbKonekcija, const std::string& dbKonekcijaUdaljena);
    // confQV.json's "udaljeno" section: where the central service listens.
    void PostaviUdaljeno(const std::string& host, const std::string& port);

    void NapraviModule();  // the three global modules, warehouse and database id 12
    void UkloniModule();

    // Statements and queries through the test's own attachments; values always bound.
    void Izvrsi(db::Connection& veza, const std::string& sql);
    // The first column of every row, NULL as "<null>".
    std::vector<std::string> Kolona(db::Connection& veza, const std::string& select);
    std::string Vrednost(db::Connection& veza, const std::string& select);  // "" without rows

    // Server SIN_LOG rows (ID, SQL, TABELA, IDBAZE 12, DATUM yesterday), one transaction.
    struct Iskaz {
        std::int64_t id;
        std::string sql;
        std::string tabela;  // empty: NULL
    };
    void DodajULog(const std::vector<Iskaz>& iskazi);
    // The local positions.
    void PostaviPozicije(const std::string& idRead, const std::string& idWrite);  // SQL literals
    std::int64_t IdRead();

    void UkljuciDebug() const;  // debug.txt in the current folder
    // Lines of the central log that contain the text.
    std::vector<std::string> LinijeSa(const std::string& tekst) const;

private:
    test_support::Shop shop_;
    std::unique_ptr<db::Connection> vezaLokalna_;
    std::unique_ptr<db::Connection> vezaSinhro_;
};

}  // namespace sinhro_test
