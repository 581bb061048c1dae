/*
 * Checks THelper's connection factory against configuration files written into a test shop.
 * DajKonekciju takes a connection name from the "FB" section of confQV.json and builds the
 * connection from that name's entry in dbxconnections.ini; NapraviKonekciju builds one straight
 * from a named entry. Each call returns a result carrying success, a message and the value, which
 * Preuzmi takes out. A connection comes back unopened and connects only when a statement or Open
 * first needs it, so a bad target passes the factory and fails later.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/connection.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "services/helper.h"
#include "support/fixture_db.h"
#include "support/services.h"
#include "support/shop.h"

namespace {

using test_support::Shop;

// A shop without databases of its own: each test names the ones it needs.
const test_support::ShopOptions kBezBaza{.databases = test_support::ShopDatabases::None, .centralService = false};

// Both entries of confQV.json's "FB" section, "baza2006" and "sinhro", at the connection text.
void PoveziSaBazom(Shop& shop, const std::string& konekcioniString) {
    // Set returns the same builder, so both entries are chained before WriteDbx puts them on disk;
    // pointing both at one target lets either flag of DajKonekciju reach the same database.
    shop.Dbx().Set("baza2006", konekcioniString).Set("sinhro", konekcioniString);
    shop.WriteDbx();
}

TEST(DajKonekciju, FailuresNameTheirCause) {
    Shop shop(kBezBaza);
    const auto& servisi = test_support::Services();
    // Only "dbKonekcija" is present, and it names an entry that dbxconnections.ini will not have.
    shop.WriteConfigText(R"({"FB": {"dbKonekcija": "nepoznata"}})");
    // One entry has neither user nor password, the other has a user but an empty password.
    shop.Dbx().Set("bez_naloga", "/var/db/pos.fdb", "", "").Set("bez_lozinke", "/var/db/pos.fdb", servisi.fbUser, "");
    shop.WriteDbx();
    THelper helper;

    // The true flag needs the key dbKonekcijaUdaljena and fails in the "konfiga1" step; the false
    // flag finds its name but no ini entry, so it fails in the "konfiga2" step.
    EXPECT_EQ(helper.DajKonekciju(true)->DajPoruku(),
              "Greska pri citanju konfiga1: Kljuc dbKonekcijaUdaljena ne postoji unutar sekcije FB u fajlu confQV.json");
    EXPECT_EQ(helper.DajKonekciju(false)->DajPoruku(),
              "Greska pri citanju konfiga2: Ne mogu da procitam podatke o nepoznata iz dbxconnections.ini");
    // A missing user and a missing password alone give the same message, with only the entry name
    // differing.
    for (const char* naziv : {"bez_naloga", "bez_lozinke"}) {
        const auto rezultat = helper.NapraviKonekciju(naziv);
        EXPECT_FALSE(rezultat->DajUspeh());
        EXPECT_EQ(rezultat->DajPoruku(), std::string("Greska pri citanju konfiga2: konekcija ") + naziv +
                                             " u dbxconnections.ini nema User_Name ili Password");
    }
}

TEST(DajKonekciju, ConnectionComesClosedAndOpensOnFirstUse) {
    Shop shop(kBezBaza);
    const test_support::FixtureDatabase baza({"baza2006"});
    // The connection text has the form "host/port:path".
    PoveziSaBazom(shop, "127.0.0.1/3050:" + baza.Path());
    THelper helper;

    for (const bool udaljena : {false, true}) {
        const auto rezultat = helper.DajKonekciju(udaljena);
        ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
        EXPECT_EQ(rezultat->DajPoruku(), "");
        const auto konekcija = Preuzmi(rezultat);
        EXPECT_FALSE(konekcija->Connected());
        EXPECT_EQ(konekcija->Parameters().server, "localhost/3050");
        EXPECT_EQ(konekcija->Parameters().database, baza.Folder() + "//" + baza.FileName());

        // Opening this statement is what connects, so Connected turns true only after Open.
        db::Statement upit(*konekcija, "SELECT FIRST 1 PIB FROM TBLHOST");
        upit.Open();
        EXPECT_TRUE(konekcija->Connected());
        EXPECT_EQ(upit.FieldByName("PIB").AsString(), "101883562");
    }
}

// The factory reports success because it does not connect; the failure comes from Open as a
// platform::Exception.
TEST(DajKonekciju, UnreachableDatabaseFailsAtFirstUseWithoutThePassword) {
    Shop shop(kBezBaza);
    const auto& servisi = test_support::Services();
    // A closed loopback port and a database file that the running server does not have.
    for (const std::string cilj : {"127.0.0.1/1:/tmp/nema.fdb", "127.0.0.1/3050:/tmp/kolvira-nema/nema.fdb"}) {
        SCOPED_TRACE(cilj);
        PoveziSaBazom(shop, cilj);
        // A new helper on each pass, so nothing is carried over between the two targets.
        THelper helper;
        const auto rezultat = helper.DajKonekciju(false);
        ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
        const auto konekcija = Preuzmi(rezultat);
        try {
            konekcija->Open();
            FAIL() << "opened an unreachable database";
        } catch (const platform::Exception& e) {
            EXPECT_FALSE(e.Message().empty());
            // The configured password must not appear anywhere in the failure text.
            EXPECT_EQ(e.Message().find(servisi.fbPassword), std::string::npos);
        }
    }
}

// The path need not exist, since neither connection is ever opened.
TEST(DajKonekciju, EveryCallMakesItsOwnConnection) {
    Shop shop(kBezBaza);
    PoveziSaBazom(shop, "127.0.0.1/3050:/var/db/pos.fdb");
    THelper helper;
    const auto prva = Preuzmi(helper.DajKonekciju(false));
    const auto druga = Preuzmi(helper.DajKonekciju(false));
    EXPECT_NE(prva.get(), druga.get());
}

}  // namespace
