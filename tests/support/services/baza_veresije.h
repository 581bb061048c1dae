#pragma once
// A fresh database on the loopback Firebird server with one keyed table of credit
// sales, VERESIJA (ID 1 "prvi" 10.50, 2 "drugi" 20.00, 3 "treci" NULL), and a
// connection to it.
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/dataset.h"
#include "support/fixture_db.h"

class BazaVeresije {
public:
    BazaVeresije();

    // An open dataset over every row of VERESIJA in ID order.
    std::unique_ptr<db::DataSet> Veresije(const std::string& ime = "cdsVeresija");
    // "ID NAZIV IZNOS" of every stored row, read by isql on its own attachment.
    std::vector<std::string> Redovi() const;

    test_support::FixtureDatabase baza;
    db::Connection konekcija;
};
