// A log of every kind of statement a shop's server writes, as written there: data
// changes behind comments and in lower case, a column added and used in one batch,
// blocks with and without rows, a procedure, and transaction control among them, which
// the replay skips. Each statement is applied once and in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodules/provera_baze/dm_provera_baze.h"
#include "support/datamodules/sinhro_okruzenje.h"

namespace sinhro_test {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

TEST(MesovitiLog, EveryKindIsAppliedOnceInOrderAndControlIsSkipped) {
    SinhroOkruzenje o;
    o.Izvrsi(o.VezaLokalna(), "CREATE TABLE STAVKE (ID INTEGER NOT NULL PRIMARY KEY, NAZIV VARCHAR(20))");
    o.Izvrsi(o.VezaLokalna(),
             "CREATE PROCEDURE DODAJ AS BEGIN INSERT INTO STAVKE (ID, NAZIV) VALUES (5, 'secer'); END");
    const std::vector<SinhroOkruzenje::Iskaz> log = {
        {2, "INSERT INTO STAVKE (ID, NAZIV) VALUES (1, 'hleb')", "STAVKE"},
        {3, "/* kasa 2 */ insert into STAVKE (ID, NAZIV) values (2, 'mleko')", "STAVKE"},
        {4, "-- ispravka\r\nUPDATE STAVKE SET NAZIV = 'jaja' WHERE ID = 2", "STAVKE"},
        {5, "/* INSERT */ COMMIT", "STAVKE"},
        {6, "ALTER TABLE STAVKE ADD KOLICINA INTEGER", "STAVKE"},
        {7, "UPDATE STAVKE SET KOLICINA = 3 WHERE ID = 2", "STAVKE"},
        {8, " rollback retain", "STAVKE"},
        {9, "EXECUTE BLOCK AS BEGIN INSERT INTO STAVKE (ID, NAZIV) VALUES (3, 'so'); END", "STAVKE"},
        {10,
         "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 4; INSERT INTO STAVKE (ID, NAZIV) VALUES (:N, 'ulje'); "
         "SUSPEND; END",
         "STAVKE"},
        {11, "delete from STAVKE where ID = 1", "STAVKE"},
        {12, "set transaction", "STAVKE"},
        {13, "EXECUTE PROCEDURE DODAJ", "STAVKE"},
        {14, "UPDATE STAVKE SET NAZIV = NAZIV || '!' WHERE ID >= 3", "STAVKE"},
    };
    o.DodajULog(log);
    o.NapraviModule();

    // Twice: the second run finds nothing left to apply.
    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));
    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_THAT(o.Kolona(o.VezaLokalna(), "SELECT ID || ' ' || NAZIV || ' ' || COALESCE(KOLICINA, '-') FROM STAVKE "
                                          "ORDER BY ID"),
                ElementsAre("2 jaja 3", "3 so! -", "4 ulje! -", "5 secer! -"));
    EXPECT_EQ(o.IdRead(), 14);
    const auto kontrole =
        o.shop.Log().Containing(" - Critical - Sinhro_SinLog  Iskaz za upravljanje transakcijom se ne izvrsava");
    ASSERT_THAT(kontrole, SizeIs(3));
    EXPECT_NE(kontrole[0].find("id=5 : /* INSERT */ COMMIT"), std::string::npos) << kontrole[0];
    EXPECT_NE(kontrole[1].find("id=8 :  rollback retain"), std::string::npos) << kontrole[1];
    EXPECT_NE(kontrole[2].find("id=12 : set transaction"), std::string::npos) << kontrole[2];
    EXPECT_THAT(o.shop.Log().Containing("TDM_PROVERA_BAZE::NovaSinhro1 "), SizeIs(0));
    EXPECT_EQ(o.Vrednost(o.VezaSinhro(), "select IMA_GRESKU from SIN_MAG where SIFRA_MAGACINA = 12 and IDBAZE = 12"),
              "0");
}

}  // namespace
}  // namespace sinhro_test
