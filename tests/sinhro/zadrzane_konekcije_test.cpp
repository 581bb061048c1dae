// The connections of a run of the receipt copy, opened anew for every run while closed
// attachments are set aside for the next opening (as the program runs): an attachment
// the server ended meanwhile is never handed to a run, and a changed entry takes effect
// at the next run.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "datamodules/kopi/dm_kopi.h"
#include "db/attachment_reuse.h"
#include "platform/exception.h"
#include "sinhro/kopiranje_novcano.h"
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
    ZadrzaneKonekcije() { db::ReuseAttachments(true); }
    ~ZadrzaneKonekcije() override { db::ReuseAttachments(false); }

    // The attachments of users to the database, the asking one left out.
    std::set<std::string> Attachmenti(db::Connection& veza) {
        const auto ids = okruzenje.Kolona(veza,
                                          "SELECT MON$ATTACHMENT_ID FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"
                                          " AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        return {ids.begin(), ids.end()};
    }

    OkruzenjeKopiranja okruzenje;
};

TEST_F(ZadrzaneKonekcije, AttachmentsTheServerEndedBetweenRunsAreNotHandedToTheNextRun) {
    struct Baza {
        const char* naziv;
        const test_support::FixtureDatabase& baza;
        db::Connection& veza;
        std::set<std::string> pre;
    };
    std::vector<Baza> baze = {{"local", okruzenje.shop.Local(), okruzenje.VezaLokalna(), {}},
                              {"central", okruzenje.shop.Central(), okruzenje.VezaCentralna(), {}},
                              {"replication", okruzenje.shop.Replication(), okruzenje.VezaSinhro(), {}}};
    for (Baza& b : baze) b.pre = Attachmenti(b.veza);

    okruzenje.Dodaj(Neposlat(80));
    ASSERT_TRUE(Kopiraj());
    ASSERT_EQ(okruzenje.Poslato(80), "2");

    // What the run opened and closed waits aside; the server's administrator ends it all.
    for (Baza& b : baze) {
        int ostavljenih = 0;
        for (const std::string& id : Attachmenti(b.veza)) {
            if (b.pre.count(id) != 0) continue;
            test_support::Shop::EndAttachment(b.baza, std::stoll(id));
            ++ostavljenih;
        }
        EXPECT_GT(ostavljenih, 0) << b.naziv;
    }

    // The verdict and the marking both go through a connection of the run's own.
    okruzenje.Dodaj(Neposlat(81));
    okruzenje.shop.Service().SetReply("/sinhro/provera", fakes::Reply::Body(R"({"G-80":""})"));
    EXPECT_TRUE(Kopiraj());
    EXPECT_EQ(okruzenje.Poslato(80), "1");
    EXPECT_EQ(okruzenje.Poslato(81), "2");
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
