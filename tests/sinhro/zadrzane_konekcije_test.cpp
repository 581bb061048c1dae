// The connections that the receipt copy keeps from run to run: a run uses one only while
// it still answers and its entry is unchanged, and fails where a run opening everything
// anew would fail.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/kopi/dm_kopi.h"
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

TEST(ZadrzaneKonekcije, AttachmentsTheServerEndedBetweenRunsAreMadeAgainBeforeTheyAreNeeded) {
    OkruzenjeKopiranja okruzenje;
    okruzenje.Dodaj(Neposlat(80));
    ASSERT_TRUE(Kopiraj());
    ASSERT_EQ(okruzenje.Poslato(80), "2");
    ASSERT_TRUE(dmKopi->konekcijeKopiranja);
    ASSERT_TRUE(dmKopi->lokalnaKopiranja);

    // Every attachment the copy keeps, ended by the server's administrator.
    TKonekcije& modul = *dmKopi->konekcijeKopiranja;
    struct Zadrzana {
        const char* naziv;
        const test_support::FixtureDatabase& baza;
        db::Connection& veza;
        std::int64_t id = 0;
    };
    std::vector<Zadrzana> zadrzane = {{"sqlSinhro", okruzenje.shop.Replication(), modul.sqlSinhro.Connection()},
                                      {"SCL", okruzenje.shop.Local(), modul.SCL.Connection()},
                                      {"LC", okruzenje.shop.Local(), modul.LC.Connection()},
                                      {"SC", okruzenje.shop.Central(), modul.SC.Connection()}};
    for (Zadrzana& z : zadrzane) {
        z.id = z.veza.AttachmentId();
        test_support::Shop::EndAttachment(z.baza, z.id);
    }
    const std::int64_t nizovi = dmKopi->lokalnaKopiranja->AttachmentId();
    test_support::Shop::EndAttachment(okruzenje.shop.Local(), nizovi);

    // The verdict and the marking both go through the connection for the array statements.
    okruzenje.Dodaj(Neposlat(81));
    okruzenje.shop.Service().SetReply("/sinhro/provera", fakes::Reply::Body(R"({"G-80":""})"));
    EXPECT_TRUE(Kopiraj());
    EXPECT_EQ(okruzenje.Poslato(80), "1");
    EXPECT_EQ(okruzenje.Poslato(81), "2");
    for (Zadrzana& z : zadrzane) {
        EXPECT_TRUE(z.veza.Ping()) << z.naziv;
        EXPECT_NE(z.veza.AttachmentId(), z.id) << z.naziv;
    }
    EXPECT_NE(dmKopi->lokalnaKopiranja->AttachmentId(), nizovi);
}

TEST(ZadrzaneKonekcije, AChangedEntryIsOpenedAnewAndADatabaseThatCannotBeOpenedStopsEachRun) {
    OkruzenjeKopiranja okruzenje;
    okruzenje.Dodaj(Neposlat(90));
    ASSERT_TRUE(Kopiraj());
    okruzenje.Dodaj(Neposlat(91));

    // The central database's attachment still answers, but the entry now leads nowhere.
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
