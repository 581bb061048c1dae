// The connections of a run of the receipt copy, opened anew for every run, as every
// connection of the program: a closed connection leaves nothing of itself on the server
// (no attachment that would keep a database in use, nor a session that the next
// connection would inherit), a server that stopped answering is given up within the
// connect time-out, and a changed entry takes effect at the next run.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "datamodules/kopi/dm_kopi.h"
#include "db/connection.h"
#include "platform/exception.h"
#include "sinhro/kopiranje_novcano.h"
#include "support/datamodules/prosledjivac.h"
#include "support/env_setting.h"
#include "support/fixture_connection.h"
#include "support/services.h"
#include "support/sinhro/okruzenje_kopiranja.h"

namespace kopiranje_test {
namespace {

Racun Neposlat(int idz) {
    Racun racun;
    racun.idz = idz;
    racun.guid = "G-" + std::to_string(idz);
    return racun;
}

bool Kopiraj() { return KopiranjeNovcanoMPfiskAPI(true, 10, nullptr, false); }

class ZadrzaneKonekcije : public ::testing::Test {
protected:
    // The attachments of users to the database, the asking one left out.
    std::set<std::string> Attachmenti(db::Connection& veza) {
        const auto ids = okruzenje.Kolona(veza,
                                          "SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"
                                          " AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        return {ids.begin(), ids.end()};
    }

    OkruzenjeKopiranja okruzenje;
};

TEST_F(ZadrzaneKonekcije, ARunLeavesNoneOfItsAttachmentsOnTheServer) {
    struct Baza {
        const char* naziv;
        db::Connection& veza;
        std::set<std::string> pre;
    };
    std::vector<Baza> baze = {{"local", okruzenje.VezaLokalna(), {}},
                              {"central", okruzenje.VezaCentralna(), {}},
                              {"replication", okruzenje.VezaSinhro(), {}}};
    for (Baza& b : baze) b.pre = Attachmenti(b.veza);

    okruzenje.Dodaj(Neposlat(80));
    ASSERT_TRUE(Kopiraj());
    ASSERT_EQ(okruzenje.Poslato(80), "2");

    // Nothing the run opened stays: a shutdown, a restore or a DROP DATABASE of any of
    // the three finds no attachment of the run in its way.
    for (Baza& b : baze) {
        std::vector<std::string> ostali;
        for (const std::string& id : Attachmenti(b.veza))
            if (b.pre.count(id) == 0) ostali.push_back(id);
        EXPECT_TRUE(ostali.empty()) << b.naziv << ": " << ostali.size() << " left";
    }

    // The verdict and the marking both go through a connection of the run's own.
    okruzenje.Dodaj(Neposlat(81));
    okruzenje.shop.Service().SetReply("/sinhro/provera", fakes::Reply::Body(R"({"G-80":""})"));
    EXPECT_TRUE(Kopiraj());
    EXPECT_EQ(okruzenje.Poslato(80), "1");
    EXPECT_EQ(okruzenje.Poslato(81), "2");
}

TEST_F(ZadrzaneKonekcije, TheNextConnectionInheritsNoSessionOfAClosedOne) {
    okruzenje.Izvrsi(okruzenje.VezaLokalna(),
                     "CREATE GLOBAL TEMPORARY TABLE RADNI (N INTEGER) ON COMMIT PRESERVE ROWS");
    const db::ConnectionParams lokalna = test_support::ConnectionParamsFor(okruzenje.shop.Local());
    {
        db::Connection prva(lokalna);
        okruzenje.Izvrsi(prva, "SELECT RDB$SET_CONTEXT('USER_SESSION', 'KASA', '7') FROM RDB$DATABASE");
        okruzenje.Izvrsi(prva, "INSERT INTO RADNI (N) VALUES (1)");
    }
    db::Connection druga(lokalna);
    EXPECT_EQ(okruzenje.Vrednost(druga, "SELECT RDB$GET_CONTEXT('USER_SESSION', 'KASA') FROM RDB$DATABASE"), "<null>");
    EXPECT_EQ(okruzenje.Vrednost(druga, "SELECT COUNT(*) FROM RADNI"), "0");
}

TEST_F(ZadrzaneKonekcije, AServerThatStoppedAnsweringIsGivenUpWithinTheConnectTimeout) {
    sinhro_test::Prosledjivac put(std::stoi(test_support::Services().fbPort));
    db::ConnectionParams kroz = test_support::ConnectionParamsFor(okruzenje.shop.Local());
    kroz.server = "127.0.0.1/" + std::to_string(put.Port());
    db::Connection veza(kroz);
    EXPECT_EQ(okruzenje.Vrednost(veza, "SELECT COUNT(*) FROM RDB$DATABASE"), "1");
    veza.Close();

    // The short time-out only for the open that meets the silence: the attach above must
    // succeed, which a busy machine's server does within the usual one.
    const test_support::EnvSetting rok("KOLVIRA_CONNECT_TIMEOUT", "5");
    put.Zamrzni();
    const auto pocetak = std::chrono::steady_clock::now();
    auto otvaranje = std::async(std::launch::async, [&veza] { veza.Open(); });
    // Well beyond the time-out, well short of what TCP would take to give up.
    const bool gotovo = otvaranje.wait_for(std::chrono::seconds(45)) == std::future_status::ready;
    const double sekundi = std::chrono::duration<double>(std::chrono::steady_clock::now() - pocetak).count();
    EXPECT_TRUE(gotovo) << "the open still waits after " << sekundi << " s";
    if (!gotovo) put.Zaustavi();  // lets the open end, so that the test can
    EXPECT_THROW(otvaranje.get(), platform::DatabaseError);
}

TEST_F(ZadrzaneKonekcije, AChangedEntryTakesEffectAtTheNextRunAndADatabaseThatCannotBeOpenedStopsEachRun) {
    okruzenje.Dodaj(Neposlat(90));
    ASSERT_TRUE(Kopiraj());
    okruzenje.Dodaj(Neposlat(91));

    // The central database's attachment waits aside, but the entry now leads nowhere.
    okruzenje.CentralnaDostupna(false);
    for (int run = 0; run < 2; ++run) EXPECT_THROW(Kopiraj(), platform::DatabaseError) << run;
    EXPECT_TRUE(okruzenje.Zahtevi("/sinhro/provera").empty());
    EXPECT_EQ(okruzenje.Zahtevi("/sinhro/insert").size(), 1u);
    EXPECT_EQ(okruzenje.Poslato(91), "0");

    okruzenje.CentralnaDostupna(true);
    EXPECT_TRUE(Kopiraj());
    EXPECT_EQ(okruzenje.Poslato(91), "2");
}

}  // namespace
}  // namespace kopiranje_test
