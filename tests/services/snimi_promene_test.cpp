/*
 * Tests two functions. SnimiPromene writes a dataset's pending changes through a connection, and
 * KopirajSlog appends a copy of a source record to a target dataset. Each test gets a fresh
 * BazaVeresije whose VERESIJA table starts as rows 1 prvi 10.50, 2 drugi 20.00 and 3 treci with a
 * NULL amount. The tests check four outcomes: success returns 0 and leaves no transaction open, a
 * failed row rolls everything back and is reconciled, logged and raised as a count, an error from
 * the apply keeps its own message, and copying matches fields by name.
 */
#include "services/snimi_promene.h"

#include <gtest/gtest.h>

#include <regex>

#include "db/statement.h"
#include "platform/exception.h"
#include "services/logovanje_gresaka.h"
#include "services/procesne_vrednosti.h"
#include "support/services/baza_veresije.h"
#include "support/shop.h"

namespace {

using Redovi = std::vector<std::string>;

class SnimiPromeneTest : public ::testing::Test {
protected:
    // Only the log that the failure test reads is used from the shop; its databases, central
    // service and config are switched off.
    test_support::Shop shop{{.databases = test_support::ShopDatabases::None, .centralService = false, .config = false}};
    BazaVeresije b;
};

TEST_F(SnimiPromeneTest, NothingPendingReturnsZeroAfterCommittingAnOpenTransaction) {
    auto set = b.Veresije();
    // The open transaction with an uncommitted update proves that SnimiPromene commits it even
    // when the set has nothing pending: row 3 reads "iz transakcije" afterwards.
    b.konekcija.StartTransaction();
    db::Statement(b.konekcija, "UPDATE VERESIJA SET NAZIV = 'iz transakcije' WHERE ID = 3").Execute();

    EXPECT_EQ(SnimiPromene(*set, b.konekcija), 0);
    EXPECT_FALSE(b.konekcija.InTransaction());
    EXPECT_EQ(b.Redovi(), (Redovi{"1 prvi 10.50", "2 drugi 20.00", "3 iz transakcije -"}));
}

TEST_F(SnimiPromeneTest, StoresEveryChangeRereadsAndKeepsTheRowNumber) {
    auto set = b.Veresije();
    set->Append();
    set->FieldByName("ID").SetAsInteger(4);
    set->FieldByName("NAZIV").SetAsString("cetvrti");
    set->Post();
    set->First();
    // After ID 1 is deleted the set holds IDs 2, 3 and 4, so Next from the first record lands on
    // ID 3 at row number 2, which must survive the reread.
    set->Delete();  // ID 1
    set->First();
    set->Next();  // ID 3, row 2
    set->Edit();
    set->FieldByName("IZNOS").SetAsString("7.25");  // left in Edit: SnimiPromene posts it

    EXPECT_EQ(SnimiPromene(*set, b.konekcija), 0);
    EXPECT_EQ(b.Redovi(), (Redovi{"2 drugi 20.00", "3 treci 7.25", "4 cetvrti -"}));
    EXPECT_EQ(set->ChangeCount(), 0);
    EXPECT_EQ(set->RecordCount(), 3);
    EXPECT_EQ(set->RecNo(), 2);
    EXPECT_EQ(set->FieldByName("ID").AsInteger(), 3);
    EXPECT_FALSE(b.konekcija.InTransaction());
}

TEST_F(SnimiPromeneTest, FailedChangeRollsEverythingBackReconcilesAndRaises) {
    shop.DebugMarker(true);
    auto set = b.Veresije();
    std::vector<db::UpdateKind> pomirene;
    // Each reconciled row's update kind is recorded and logged through LogujGreskuDataSeta, whose
    // title and field dump the log checks below look for.
    set->onReconcileError = [&pomirene](db::DataSet& ds, const platform::DatabaseError& e, db::UpdateKind vrsta) {
        pomirene.push_back(vrsta);
        LogujGreskuDataSeta(ds, e, vrsta, "Greska cdsVeresijaReconcileError");
    };
    set->First();
    set->Edit();
    set->FieldByName("NAZIV").SetAsString("izmenjen");
    set->Post();
    // Only this insert fails, yet the posted edit of row 1 is rolled back with it, both changes
    // stay pending (ChangeCount 2), and only the insert reaches the reconcile handler.
    set->Append();  // the key 2 exists already
    set->FieldByName("ID").SetAsInteger(2);
    set->FieldByName("NAZIV").SetAsString("dupli");
    set->Post();

    try {
        SnimiPromene(*set, b.konekcija);
        FAIL() << "no error raised";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), "Broj gresaka=1 cdsVeresija");
    }
    EXPECT_EQ(b.Redovi(), (Redovi{"1 prvi 10.50", "2 drugi 20.00", "3 treci -"}));
    EXPECT_EQ(set->ChangeCount(), 2);
    EXPECT_EQ(pomirene, std::vector<db::UpdateKind>{db::UpdateKind::Insert});
    EXPECT_FALSE(b.konekcija.InTransaction());

    const std::string log = test_support::ReadFile(shop.Log().Path());
    EXPECT_NE(log.find(" - Critical - Greska cdsVeresijaReconcileError\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ID = 2 ; NAZIV = dupli ; "), std::string::npos) << log;
    // The summary line ends with a day.month.year hour:minute:second stamp.
    EXPECT_TRUE(std::regex_search(
        log,
        std::regex(R"(Critical - Greska snimanja!! Broj gresaka=1 cdsVeresija \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\n)")))
        << log;
}

TEST_F(SnimiPromeneTest, ErrorRaisedByTheApplyIsReportedWithItsMessage) {
    auto set = std::make_unique<db::DataSet>(b.konekcija, "cdsZbir");
    // A COUNT query has no table to write to, so the apply itself fails rather than a single row,
    // and the message must not be the "Broj gresaka" summary.
    set->SetSql("SELECT COUNT(*) AS BROJ FROM VERESIJA");  // no table to write back to
    set->Open();
    set->Edit();
    set->FieldByName("BROJ").SetAsInteger(9);
    set->Post();
    try {
        SnimiPromene(*set, b.konekcija);
        FAIL() << "no error raised";
    } catch (const platform::Exception& e) {
        EXPECT_FALSE(e.Message().empty());
        EXPECT_EQ(e.Message().find("Broj gresaka"), std::string::npos);
    }
    EXPECT_EQ(set->ChangeCount(), 1);
    EXPECT_FALSE(b.konekcija.InTransaction());
}

TEST_F(SnimiPromeneTest, KopirajSlogCopiesMatchingNonNullFieldsAndPosts) {
    auto izvor = std::make_unique<db::DataSet>(b.konekcija, "cdsIzvor");
    // The source names its columns "id" and "Naziv" in another case and adds NEMA_U_CILJU, which
    // the target lacks. Matching ID and NAZIV are copied and the extra column is skipped.
    izvor->SetSql(
        "SELECT ID AS \"id\", NAZIV AS \"Naziv\", IZNOS, VREME, 5 AS NEMA_U_CILJU FROM VERESIJA WHERE ID IN (1, 3) "
        "ORDER BY ID");
    izvor->Open();
    auto cilj = std::make_unique<db::DataSet>(b.konekcija, "cdsCilj");
    // No row has a negative ID, so the target opens empty but with all of VERESIJA's columns.
    cilj->SetSql("SELECT * FROM VERESIJA WHERE ID < 0");
    cilj->Open();
    // The default set on append survives when the source field is NULL (row 3 keeps 99.00) and is
    // overwritten when it is not (row 1 gets 10.50).
    cilj->onNewRecord = [](db::DataSet& ds) { ds.FieldByName("IZNOS").SetAsString("99.00"); };

    KopirajSlog(*cilj, *izvor);  // ID 1: every field set, a timestamp among them
    izvor->Next();
    KopirajSlog(*cilj, *izvor);  // ID 3: IZNOS and VREME are NULL

    EXPECT_EQ(cilj->State(), db::DataSetState::Browse);
    ASSERT_EQ(cilj->RecordCount(), 2);
    EXPECT_EQ(cilj->ChangeCount(), 2);
    cilj->First();
    EXPECT_EQ(cilj->FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(cilj->FieldByName("NAZIV").AsString(), "prvi");
    EXPECT_EQ(cilj->FieldByName("IZNOS").AsString(), "10.50");
    EXPECT_EQ(cilj->FieldByName("VREME").AsDateTime(), platform::DateTime::Encode({2024, 12, 14, 10, 15, 2, 0}));
    EXPECT_TRUE(cilj->FieldByName("POSLATO").IsNull());
    cilj->Next();
    EXPECT_EQ(cilj->FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(cilj->FieldByName("IZNOS").AsString(), "99.00");  // kept from the append
    EXPECT_TRUE(cilj->FieldByName("VREME").IsNull());
}

}  // namespace
