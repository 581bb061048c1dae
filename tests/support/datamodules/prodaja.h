#pragma once
// Tests of the uploads: a whole shop (its three databases, the fake central service that
// confQV.json names, the installation's GUID in the base folder) and the program's data
// modules made as its start-up makes them (the shop is warehouse 12, database id 12).
// Receipts are staged in the local database through isql.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/shop.h"

namespace test_moduli {

// One fiscal receipt of MP_FISK_Z; the texts are SQL literals or expressions.
struct Racun {
    int idz;
    std::string datum = "CURRENT_DATE - 1";
    int magacin = 12;
    std::string stanje = "'N'";  // POSLATOUKNJIGOVODSTVO
    std::string placeno = "'Y'";
    std::string guid = "NULL";   // GUID_SLANJA
    int dokument = 7010;         // 7010 fiscal, 7011 not fiscal
    std::string kes = "100";
    std::string kartica = "0";
    std::string cek = "0";
    std::string virman = "0";
    std::string faktura = "'F'";  // the INVOICE row's number; "NULL": a row without one; "": no row
    int fiskalPusten = 1;
};

class ProdajaTest : public ::testing::Test {
public:
    // Queries on the local database (isql).
    std::vector<std::string> Kolona(const std::string& upit) const;

protected:
    void SetUp() override;
    void TearDown() override;

    test_support::Shop& O() { return *shop_; }
    fakes::CentralService& Servis() { return shop_->Service(); }

    void Lokalno(const std::string& sql) const;
    std::string Vrednost(const std::string& upit) const;
    void DodajRacune(const std::vector<Racun>& racuni) const;
    // The installation's GUID, as the identity record gives it.
    std::string GuidInstalacije() const;

    // Texts of the log's lines from the mark on.
    std::vector<std::string> LogOd(std::size_t oznaka) const { return shop_->Log().Texts(oznaka); }

private:
    std::unique_ptr<test_support::Shop> shop_;
};

}  // namespace test_moduli
