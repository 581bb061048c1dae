#pragma once
// The replication's tests over a whole shop (its three databases; the central service
// only when asked for):
// the data modules (DataModule1, Konekcije, DM_PROVERA_BAZE) over it when asked for,
// as warehouse 12, database id 12, and the test's own attachments to the local and the
// replication server database, which read and stage the data.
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
    explicit SinhroOkruzenje(const std::string& logNivo = "Debug", bool centralniServis = false);
    ~SinhroOkruzenje();
    SinhroOkruzenje(const SinhroOkruzenje&) = delete;
    SinhroOkruzenje& operator=(const SinhroOkruzenje&) = delete;

    test_support::Shop shop;

    db::Connection& VezaLokalna() { return *vezaLokalna_; }
    db::Connection& VezaSinhro() { return *vezaSinhro_; }

    void NapraviModule();  // with the application as their owner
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

private:
    std::unique_ptr<db::Connection> vezaLokalna_;
    std::unique_ptr<db::Connection> vezaSinhro_;
};

}  // namespace sinhro_test
