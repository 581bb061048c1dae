// A row that the shop's till holds while the replay reaches it: the replay gives way and
// the till's sale goes through. The replay's earlier statements do not stay locked while
// it waits, so a till that then touches one of their rows is not held (nor ended as a
// deadlock), and every statement is still applied exactly once, at the latest by the
// next run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "datamodules/provera_baze/dm_provera_baze.h"
#include "db/connection.h"
#include "platform/exception.h"
#include "support/datamodules/sinhro_okruzenje.h"
#include "support/datamodules/sinhro_pomocnici.h"
#include "support/fixture_connection.h"

namespace sinhro_test {
namespace {

using ::testing::ElementsAre;

// Whether another attachment is running the statement that begins with the text, seen
// twice a moment apart (a statement that gives way at once is never seen so).
bool CekaNaIskazu(SinhroOkruzenje& o, db::Connection& nadzor, const std::string& pocetak) {
    const std::string upit =
        "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
        "AND MON$SQL_TEXT STARTING WITH '" + pocetak + "'";
    const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < rok) {
        if (o.Vrednost(nadzor, upit) != "0") {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (o.Vrednost(nadzor, upit) != "0") return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(ZauzetRed, TheTillsSaleGoesThroughAndTheReplayAppliesBothRowsOnce) {
    SinhroOkruzenje o;
    NapraviBrojac(o, 2);
    o.DodajULog(Uvecanja(2, 2));  // id 2 updates row 1, id 3 row 2
    o.NapraviModule();

    db::Connection kasa(test_support::ConnectionParamsFor(o.shop.Local()));
    kasa.StartTransaction();
    o.Izvrsi(kasa, "UPDATE BROJAC SET N = N + 10 WHERE ID = 2");

    auto replay = std::async(std::launch::async, [] { return DM_PROVERA_BAZE->NovaSinhro(nullptr); });
    db::Connection nadzor(test_support::ConnectionParamsFor(o.shop.Local()));
    ASSERT_TRUE(CekaNaIskazu(o, nadzor, "UPDATE BROJAC SET N = N + 1 WHERE ID = 2")) << "the replay never reached row 2";

    // The till goes on with its sale and touches row 1 too.
    std::string greskaKase;
    try {
        o.Izvrsi(kasa, "UPDATE BROJAC SET N = N + 10 WHERE ID = 1");
        kasa.Commit();
    } catch (const platform::Exception& e) {
        greskaKase = e.Message();
        kasa.Rollback();
    }
    EXPECT_EQ(greskaKase, "") << "the till's transaction failed";

    // The replay's statement on row 2 met the till's sale; it is applied by this run's
    // own retry or by the next run.
    if (!replay.get()) {
        EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));
    }
    const std::string kasaProdala = greskaKase.empty() ? "11" : "1";
    EXPECT_THAT(Brojaci(o), ElementsAre(kasaProdala, kasaProdala));
    EXPECT_EQ(o.IdRead(), 3);
}

}  // namespace
}  // namespace sinhro_test
