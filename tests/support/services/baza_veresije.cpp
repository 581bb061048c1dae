/*
 * The constructor makes the connection, then creates and fills VERESIJA in one committed script.
 * Veresije reads through that connection. Redovi goes through isql on an attachment of its own.
 */
#include "support/services/baza_veresije.h"

#include "support/fixture_connection.h"

// baza is declared before konekcija, so it is built first and ConnectionParamsFor sees a ready
// database.
BazaVeresije::BazaVeresije() : konekcija(test_support::ConnectionParamsFor(baza)) {
    baza.RunSql(
        "CREATE TABLE VERESIJA (ID INTEGER NOT NULL PRIMARY KEY, NAZIV VARCHAR(20) NOT NULL,"
        " IZNOS NUMERIC(12,2), VREME TIMESTAMP, POSLATO SMALLINT);\n"
        "INSERT INTO VERESIJA VALUES (1, 'prvi', 10.50, '2024-12-14 10:15:02', 0);\n"
        "INSERT INTO VERESIJA VALUES (2, 'drugi', 20.00, NULL, 0);\n"
        "INSERT INTO VERESIJA VALUES (3, 'treci', NULL, NULL, 1);\n"
        "COMMIT;");
}

std::unique_ptr<db::DataSet> BazaVeresije::Veresije(const std::string& ime) {
    auto set = std::make_unique<db::DataSet>(konekcija, ime);
    set->SetSql("SELECT * FROM VERESIJA ORDER BY ID");
    set->Open();
    return set;
}

std::vector<std::string> BazaVeresije::Redovi() const {
    // Without COALESCE a NULL IZNOS would make the whole concatenation NULL. With it, row 3 reads
    // "3 treci -".
    return baza.QueryColumn(
        "SELECT ID || ' ' || NAZIV || ' ' || COALESCE(CAST(IZNOS AS VARCHAR(20)), '-') FROM VERESIJA ORDER BY ID");
}
