/*
 * Sets up three things in the shop's local database: a table of switched-on IDZs, a function that
 * marks and stalls the attachment reading such a receipt, and a computed column on the header
 * table that calls it. A watcher thread with a connection of its own polls the monitoring tables
 * for that mark and deletes the marked attachment. Ukljuci and Iskljuci only add or remove table
 * rows, so they can be called at any time while the object lives.
 */
#include "support/sinhro/prekid_veze.h"

#include <chrono>
#include <string>

#include "db/connection.h"
#include "db/statement.h"
#include "support/fixture_connection.h"

namespace kopiranje_test {

namespace {

// The context variable's name: the function sets it and the watcher searches for it, so both must
// use the same text.
constexpr const char* kOznaka = "PREKID_VEZE";

}  // namespace

PrekidVeze::PrekidVeze(OkruzenjeKopiranja& okruzenje, bool obrisani) : okruzenje_(okruzenje) {
    db::Connection& veza = okruzenje.VezaLokalna();
    // IDZ is the primary key, so switching the same receipt on twice breaks the key on the second
    // insert.
    okruzenje.Izvrsi(veza, "CREATE TABLE PREKID_VEZE (IDZ INTEGER NOT NULL PRIMARY KEY)");
    // Busy for a minute at most: far longer than the watcher needs to see the mark.
    db::Statement funkcija(veza);
    funkcija.SetVerbatimSql(
        "CREATE OR ALTER FUNCTION PREKINI_VEZU (N INTEGER) RETURNS INTEGER AS "
        "DECLARE OD TIMESTAMP; "
        "BEGIN "
        "  IF (EXISTS (SELECT 1 FROM PREKID_VEZE P WHERE P.IDZ = :N)) THEN BEGIN "
        "    RDB$SET_CONTEXT('USER_SESSION', '" + std::string(kOznaka) + "', N); "
        "    OD = CAST('NOW' AS TIMESTAMP); "
        "    WHILE (DATEDIFF(SECOND FROM OD TO CAST('NOW' AS TIMESTAMP)) < 60) DO N = N; "
        "  END "
        "  RETURN N; "
        "END");
    funkcija.Execute();
    // A computed column is evaluated when the row is read, so only selects that include PREKID
    // reach the function.
    okruzenje.Izvrsi(veza, std::string("ALTER TABLE ") + (obrisani ? "MP_FISK_Z_OBRISAN" : "MP_FISK_Z") +
                               " ADD PREKID COMPUTED BY (PREKINI_VEZU(IDZ))");
    // Started last, after the schema exists.
    nadzor_ = std::thread([this] { Nadziri(); });
}

PrekidVeze::~PrekidVeze() {
    // The loop checks this only between polls, so the join waits for at most one poll or one 10 ms
    // sleep.
    kraj_ = true;
    nadzor_.join();
}

void PrekidVeze::Ukljuci(int idz) {
    okruzenje_.Izvrsi(okruzenje_.VezaLokalna(), "INSERT INTO PREKID_VEZE (IDZ) VALUES (" + std::to_string(idz) + ")");
}

void PrekidVeze::Iskljuci(int idz) {
    okruzenje_.Izvrsi(okruzenje_.VezaLokalna(), "DELETE FROM PREKID_VEZE WHERE IDZ = " + std::to_string(idz));
}

void PrekidVeze::Nadziri() {
    // Its own attachment, so deleting the marked one never ends the watcher's connection.
    db::Connection nadzor(test_support::ConnectionParamsFor(okruzenje_.shop.Local()));
    // Each read in a transaction of its own: each then sees the server's state anew.
    db::Statement oznaceni(nadzor, std::string("SELECT MIN(MON$ATTACHMENT_ID) FROM MON$CONTEXT_VARIABLES "
                                               "WHERE MON$VARIABLE_NAME = '") + kOznaka + "'");
    db::Statement prekini(nadzor, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :ID");
    while (!kraj_) {
        oznaceni.Open();
        // MIN chooses one attachment when several are marked, and gives NULL when none is.
        const db::Value veza = oznaceni.Field(0);
        oznaceni.Close();
        if (veza.IsNull()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        prekini.ParamByName("ID").SetValue(veza);
        prekini.Execute();
    }
}

}  // namespace kopiranje_test
