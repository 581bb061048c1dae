// Replayed statements that control the transaction (COMMIT, ROLLBACK, their RETAIN
// forms, SET TRANSACTION, and the savepoints within it) are not run: the replay's own
// transaction decides what is committed. Each counts as applied, gets one Critical line and moves the position on,
// and the statements around it are applied exactly once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodules/provera_baze/dm_provera_baze.h"
#include "support/datamodules/sinhro_okruzenje.h"
#include "support/datamodules/sinhro_pomocnici.h"

namespace sinhro_test {
namespace {

using ::testing::Each;
using ::testing::SizeIs;

TEST(KontrolaTransakcije, CountsAsAppliedAndTheStatementsAroundItStandOnce) {
    const std::vector<std::string> kontrole = {"COMMIT",          "ROLLBACK", "COMMIT RETAIN", "ROLLBACK RETAIN",
                                               "SET TRANSACTION", "commit work"};
    SinhroOkruzenje o;
    const int brojaca = static_cast<int>(kontrole.size()) + 1;
    NapraviBrojac(o, brojaca);
    // Counter 1, a control statement, counter 2, the next one, ... the last counter.
    std::vector<SinhroOkruzenje::Iskaz> log;
    std::int64_t id = 2;
    for (int i = 0; i < brojaca; ++i) {
        log.push_back({id++, "UPDATE BROJAC SET N = N + 1 WHERE ID = " + std::to_string(i + 1), "BROJAC"});
        if (i < static_cast<int>(kontrole.size())) log.push_back({id++, kontrole[static_cast<std::size_t>(i)], "BROJAC"});
    }
    const std::int64_t poslednji = id - 1;
    o.DodajULog(log);
    o.NapraviModule();

    // Twice: the second run finds nothing left and must not stumble either.
    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));
    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_THAT(Brojaci(o), SizeIs(brojaca));
    EXPECT_THAT(Brojaci(o), Each(std::string("1")));
    EXPECT_EQ(o.IdRead(), poslednji);
    const auto linije = o.shop.Log().Containing(" - Critical - Sinhro_SinLog  Iskaz za upravljanje transakcijom se ne izvrsava");
    ASSERT_THAT(linije, SizeIs(kontrole.size()));
    for (std::size_t i = 0; i < kontrole.size(); ++i) {
        const std::string oznaka = "id=" + std::to_string(3 + 2 * i) + " : " + kontrole[i];
        EXPECT_NE(linije[i].find(oznaka), std::string::npos) << linije[i];
    }
    EXPECT_THAT(o.shop.Log().Containing("TDM_PROVERA_BAZE::NovaSinhro1 "), SizeIs(0));
    EXPECT_EQ(o.Vrednost(o.VezaSinhro(), "select IMA_GRESKU from SIN_MAG where SIFRA_MAGACINA = 12 and IDBAZE = 12"),
              "0");
    EXPECT_EQ(o.Vrednost(o.VezaSinhro(), "select MAX_SINHRO from SIN_MAG where SIFRA_MAGACINA = 12 and IDBAZE = 12"),
              std::to_string(poslednji));
}

// Run inside the group's transaction, a ROLLBACK TO SAVEPOINT would undo the statements
// the group already counts as applied, while the read position moves past them.
TEST(KontrolaTransakcije, SavepointsAreRecordedAndUndoNoStatementOfTheGroup) {
    SinhroOkruzenje o;
    NapraviBrojac(o, 5);
    auto brojac = [](int broj) { return "UPDATE BROJAC SET N = N + 1 WHERE ID = " + std::to_string(broj); };
    const std::vector<SinhroOkruzenje::Iskaz> log = {
        {2, brojac(1), "BROJAC"},
        {3, "SAVEPOINT S", "BROJAC"},
        {4, brojac(2), "BROJAC"},
        {5, "ROLLBACK TO SAVEPOINT S", "BROJAC"},
        {6, brojac(3), "BROJAC"},
        {7, "savepoint s2", "BROJAC"},
        {8, brojac(4), "BROJAC"},
        {9, "RELEASE SAVEPOINT S2 ONLY", "BROJAC"},
        {10, "ROLLBACK WORK TO S", "BROJAC"},
        {11, brojac(5), "BROJAC"},
        {12, "RELEASE SAVEPOINT S", "BROJAC"},
    };
    o.DodajULog(log);
    o.NapraviModule();

    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_THAT(Brojaci(o), SizeIs(5));
    EXPECT_THAT(Brojaci(o), Each(std::string("1")));
    EXPECT_EQ(o.IdRead(), 12);
    const auto linije = o.shop.Log().Containing(" - Critical - Sinhro_SinLog  Iskaz za upravljanje transakcijom se ne izvrsava");
    ASSERT_THAT(linije, SizeIs(6));
    const std::vector<std::string> zabelezeni = {"id=3 : SAVEPOINT S",           "id=5 : ROLLBACK TO SAVEPOINT S",
                                                 "id=7 : savepoint s2",          "id=9 : RELEASE SAVEPOINT S2 ONLY",
                                                 "id=10 : ROLLBACK WORK TO S",   "id=12 : RELEASE SAVEPOINT S"};
    for (std::size_t i = 0; i < zabelezeni.size(); ++i)
        EXPECT_NE(linije[i].find(zabelezeni[i]), std::string::npos) << linije[i];
    EXPECT_THAT(o.shop.Log().Containing("TDM_PROVERA_BAZE::NovaSinhro1 "), SizeIs(0));
}

}  // namespace
}  // namespace sinhro_test
