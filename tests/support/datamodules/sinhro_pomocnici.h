#pragma once
// Helpers that the replication tests share.
#include <cstdint>
#include <string>
#include <vector>

#include "db/statement.h"
#include "platform/headless_main_thread.h"
#include "support/datamodules/sinhro_okruzenje.h"

namespace sinhro_test {

// Server log statements ids first, first+1, ...: each adds 1 to the BROJAC row of its
// own (id - first + 1), so that a statement applied twice shows.
inline std::vector<SinhroOkruzenje::Iskaz> Uvecanja(std::int64_t prvi, int broj, const std::string& tabela = "BROJAC") {
    std::vector<SinhroOkruzenje::Iskaz> iskazi;
    for (int i = 0; i < broj; ++i)
        iskazi.push_back({prvi + i, "UPDATE BROJAC SET N = N + 1 WHERE ID = " + std::to_string(i + 1), tabela});
    return iskazi;
}

// The counter table with rows 1..broj at 0, in the local database.
inline void NapraviBrojac(SinhroOkruzenje& o, int broj) {
    o.Izvrsi(o.VezaLokalna(), "CREATE TABLE BROJAC (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER NOT NULL)");
    db::Statement unos(o.VezaLokalna(), "INSERT INTO BROJAC (ID, N) VALUES (:ID, 0)");
    std::vector<db::Params> redovi(static_cast<std::size_t>(broj));
    for (int i = 0; i < broj; ++i) redovi[static_cast<std::size_t>(i)].Set("ID", db::Value::Integer(i + 1));
    unos.ExecuteArray(redovi);
}

// The counter values by row, 1..broj.
inline std::vector<std::string> Brojaci(SinhroOkruzenje& o) {
    return o.Kolona(o.VezaLokalna(), "SELECT N FROM BROJAC ORDER BY ID");
}

// The main thread of a test: installed while it lives; Isprazni runs what was queued
// for it, in order, and ends it.
class GlavnaNit {
public:
    GlavnaNit() { platform::MainThread::Install(&nit_); }
    void Isprazni() {
        nit_.Queue([this] { nit_.Quit(); });
        nit_.Run();
    }

private:
    platform::HeadlessMainThread nit_;
};

// Attachments of users (not the server's own) to the database.
inline int BrojAttachmenta(SinhroOkruzenje& o, db::Connection& veza) {
    return std::stoi(o.Vrednost(veza, "select count(*) from mon$attachments where mon$system_flag = 0"));
}

}  // namespace sinhro_test
