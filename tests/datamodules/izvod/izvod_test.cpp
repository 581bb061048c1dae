// The payment posting: its four rows and their links, written in one transaction in
// database mode, left in the module for the caller in buffer mode.
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "datamodules/daljinska/daljinska.h"
#include "datamodules/data_module1/data_module1.h"
#include "datamodules/izvod/izvod.h"
#include "datamodules/konekcije/konekcije.h"
#include "db/statement.h"
#include "support/datamodules/moduli.h"
#include "platform/exception.h"

namespace test_moduli {
namespace {

using IzvodTest = ModuliTest;

std::vector<std::string> Redovi(test_support::Shop& o, const std::string& upit) { return o.Local().QueryColumn(upit); }

TEST_F(IzvodTest, DatabaseModeWritesTheDocumentTheStatementAndTwoDistributionsLinkedTogether) {
    const struct {
        const char* naziv;
        int racunMpKonto;
        int veza;
        const char* konto;
        const char* link;
    } slucajevi[] = {
        {"the warehouse's account, the document's own key", 1, 0, "2040", "1"},
        {"the status's account, the link given", 2, 77, "2041", "77"},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.naziv);
        // The fixture's document 1 is kept, so rows above key 1 are only the ones this posting
        // writes.
        O().Local().RunSql("DELETE FROM TBLIZVODRASPOD; DELETE FROM TBLIZVODI; DELETE FROM TBLNOVCANO WHERE "
                             "IDNOVCANO > 1; UPDATE SYSTEM SET RACUNMP_KONTO = " +
                             std::to_string(s.racunMpKonto) + "; COMMIT;");
        // Closed so the changed RACUNMP_KONTO is read anew.
        DataModule1->cdsSystem.Close();
        TdmIzvod izvod(VlasnikModula::Kreator);
        // 1255000 ten-thousandths is 125.50.
        EXPECT_TRUE(izvod.SnimiIzvod(Iznos::IzDesetHiljaditih(1255000), 1, nullptr, s.veza));

        const std::string link = s.link;
        EXPECT_EQ(Redovi(O(), "SELECT SIFRA_MAGACINA || ' ' || SIFRA_DOKUMENTA || ' ' || OPIS || ' ' || VEZA || ' ' "
                              "|| SIFRA_KONTA || ' ' || ROBNO || ' ' || IIF(DATUMVALUTE = CURRENT_DATE, 'danas', '?') "
                              "FROM TBLNOVCANO WHERE IDNOVCANO > 1"),
                  std::vector<std::string>{std::string("1070 7020 Placanje ") + link + " " + s.konto + " 0 danas"});
        EXPECT_EQ(Redovi(O(), "SELECT I.OPIS || '|' || I.POTRAZUJE || ' ' || I.DUGUJE || ' ' || I.KONTO || ' ' || "
                              "I.VEZA || ' ' || IIF(I.IDNOVCANO = N.IDNOVCANO, 'dokument', '?') FROM TBLIZVODI I "
                              "JOIN TBLNOVCANO N ON N.IDNOVCANO > 1"),
                  std::vector<std::string>{"Placeno u maloprodaji po racunu:15 Prodavnica Centar|125.50 0.00 " +
                                           std::string(s.konto) + " " + link + " dokument"});
        // The first distribution ties the link to the statement in IDI1 with 125.50 owed. The
        // second ties it in IDI2 with 125.50 claimed, both for the full document amount.
        EXPECT_EQ(Redovi(O(), "SELECT R.IDNOVCANO || ' ' || COALESCE(R.IDN1, '-') || ' ' || COALESCE(R.IDN2, '-') || "
                              "' ' || IIF(R.IDI1 = I.ID, 'I', '-') || IIF(R.IDI2 = I.ID, 'I', '-') || ' ' || "
                              "R.DUGUJE || ' ' || R.POTRAZUJE || ' ' || R.IZNOS_DOK FROM TBLIZVODRASPOD R "
                              "JOIN TBLIZVODI I ON I.ID = R.IDIZVODA ORDER BY R.ID"),
                  (std::vector<std::string>{link + " - " + link + " I- 125.50 0.00 125.50",
                                            link + " " + link + " - -I 0.00 125.50 125.50"}));
    }
}

TEST_F(IzvodTest, AnotherThreadsStatementWaitsForTheDatabaseModeTransactionInsteadOfJoiningIt) {
    // While the posting's transaction is open, another thread writes a note on the same
    // connection; then the posting fails and rolls back. The note must stand: it may
    // only run before or after the posting's transaction, never inside it.
    db::Connection& lc = Konekcije->LC.Connection();
    std::future<void> drugaNit;
    TdmIzvod izvod(VlasnikModula::Kreator);
    // The hook runs while the posting's transaction is open. It starts a statement on the same
    // connection from another thread, then makes the posting fail.
    izvod.cdsNI.beforePost = [&](db::DataSet&) {
        drugaNit = std::async(std::launch::async, [&lc] {
            db::Statement(lc, "INSERT INTO TBLNOV_NAPOM (IDNOVCANO, NAPOMENA) VALUES (991, 'druga nit')").Execute();
        });
        // Time enough for the note to run, were it let into the transaction.
        drugaNit.wait_for(std::chrono::milliseconds(500));
        throw platform::DatabaseError("posting refused");
    };
    // In database mode a failure is reported by returning false, not by throwing.
    EXPECT_FALSE(izvod.SnimiIzvod(Iznos::Celih(10), 1, nullptr, 0));
    ASSERT_TRUE(drugaNit.valid());
    // get waits for the note and rethrows any error it raised.
    drugaNit.get();
    EXPECT_EQ(Redovi(O(), "SELECT NAPOMENA FROM TBLNOV_NAPOM WHERE IDNOVCANO = 991"),
              std::vector<std::string>{"druga nit"});
    // No document row survives the rollback.
    EXPECT_EQ(Redovi(O(), "SELECT COUNT(*) FROM TBLNOVCANO WHERE IDNOVCANO > 1"), std::vector<std::string>{"0"});
}

TEST_F(IzvodTest, BufferModeKeepsTheRowsAndAFailureReachesTheCaller) {
    // Buffer mode writes through DMDaljinska's connection, so an application-owned instance must
    // exist first.
    DMDaljinska = std::make_unique<TDMDaljinska>(VlasnikModula::Aplikacija);
    db::DataSet racun(Konekcije->LC.Connection(), "racun");
    racun.SetSql("SELECT 1 AS IDNOVCANO, 15 AS BID, 'Prodavnica Centar' AS MAGACIN, 1 AS SIFRA_KOMITENTA, "
                 "CAST('2025-03-05' AS DATE) AS DATUMDPO, 0 AS D_ROBNO, 2040 AS KONTO_KUPCA, 2041 AS KUPAC_KONTO_K "
                 "FROM RDB$DATABASE");
    racun.Open();
    {
        TdmIzvod izvod(VlasnikModula::Kreator);
        // A zero amount opens the three datasets on DMDaljinska's connection but adds no row.
        izvod.SnimiIzvodDaljinski(-1, &racun, Iznos(), 500001);
        for (db::DataSet* skup : {&izvod.cdsNI, &izvod.cdsIzvod, &izvod.cdsIzvodRasp}) {
            EXPECT_TRUE(skup->Active());
            EXPECT_TRUE(skup->IsEmpty());
            EXPECT_EQ(&skup->GetConnection(), &DMDaljinska->SQLConnection1.Connection());
        }
        // A negative amount still posts: one document, one statement and two distributions, with
        // POTRAZUJE -30.00 and VEZA taken from the last argument.
        izvod.SnimiIzvodDaljinski(-1, &racun, Iznos::Celih(-30), 500001);
        EXPECT_EQ(izvod.cdsNI.RecordCount(), 1);
        EXPECT_EQ(izvod.cdsIzvod.RecordCount(), 1);
        EXPECT_EQ(izvod.cdsIzvodRasp.RecordCount(), 2);
        EXPECT_EQ(izvod.cdsIzvod.FieldByName("POTRAZUJE").AsString(), "-30.00");
        EXPECT_EQ(izvod.cdsNI.FieldByName("VEZA").AsInteger(), 500001);
        EXPECT_EQ(izvod.cdsNI.FieldByName("ROBNO").AsString(), "0");
    }
    // Nothing reaches the local database; the rows stay in the module for the caller.
    EXPECT_EQ(Redovi(O(), "SELECT COUNT(*) FROM TBLIZVODI"), std::vector<std::string>{"0"});

    db::DataSet bezMagacina(Konekcije->LC.Connection(), "bezMagacina");
    // A receipt row without MAGACIN and the other columns makes the posting throw DatabaseError,
    // and exactly one line is logged.
    bezMagacina.SetSql("SELECT 1 AS IDNOVCANO, 15 AS BID FROM RDB$DATABASE");
    bezMagacina.Open();
    const std::size_t oznaka = O().Log().Mark();
    {
        TdmIzvod izvod(VlasnikModula::Kreator);
        EXPECT_THROW(izvod.SnimiIzvodDaljinski(-1, &bezMagacina, Iznos::Celih(5), 500001), platform::DatabaseError);
    }
    const auto linije = O().Log().Entries(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].text.rfind(" void __fastcall TdmIzvod::SnimiIzvod(Currency iznos, int idnovcano) - greska", 0),
              0u)
        << linije[0].text;
    // Reset so the global instance does not carry over into other tests.
    DMDaljinska.reset();
}

}  // namespace
}  // namespace test_moduli
