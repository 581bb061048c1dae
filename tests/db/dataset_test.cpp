/*
 * Exercises db::DataSet against a fixture database built from the "db_layer" schema, which each
 * test gets fresh along with a connection to it. A test sets the SQL, opens the set, moves its
 * cursor and edits records in its own cache. ApplyUpdates then writes the pending changes, returns
 * how many records failed and reports each one to onReconcileError. The tests pin how the writer
 * picks a table and a key, how a failed apply is rolled back depending on its limit, and how
 * events, Post checks, Refresh and Close treat pending changes.
 */
#include <gtest/gtest.h>

#include "db/connection.h"
#include "db/dataset.h"
#include "support/fixture_connection.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "support/fixture_db.h"

namespace {

using db::DataSet;
using db::FieldType;
using db::UpdateKind;
using db::Value;
using Rows = std::vector<std::string>;

class DataSetTest : public ::testing::Test {
protected:
    // Declared before connection, so it is built first: members are initialised in declaration
    // order, and the connection's parameters are read from this database.
    test_support::FixtureDatabase database{{"db_layer"}};
    db::Connection connection{test_support::ConnectionParamsFor(database)};

    // One string per ARTIKLI row in ID order, made of ID, NAZIV and CENA joined by spaces, with a
    // null CENA shown as '-', so a whole expected table compares as one vector; for example "3
    // Jaja 18.00".
    Rows Articles() {
        return database.QueryColumn(
            "SELECT ID || ' ' || NAZIV || ' ' || COALESCE(CAST(CENA AS VARCHAR(20)), '-') FROM ARTIKLI ORDER BY ID");
    }
};

TEST_F(DataSetTest, DescribesItsFields) {
    DataSet set(connection, "cdsTipovi");
    set.SetSql("SELECT * FROM TIPOVI");
    set.Open();
    struct Expected {
        const char* name;
        FieldType type;
        int size;
        int scale;
        bool required;
    };
    // One entry per TIPOVI column in select order: only the string columns carry a size (C 5, V
    // 40), only the FmtBcd columns carry a scale, and only ID is required.
    const Expected expected[] = {
        {"ID", FieldType::Integer, 0, 0, true},  {"S", FieldType::Smallint, 0, 0, false},
        {"I", FieldType::Integer, 0, 0, false},  {"B", FieldType::Largeint, 0, 0, false},
        {"F", FieldType::Float, 0, 0, false},    {"D", FieldType::Float, 0, 0, false},
        {"N2", FieldType::FmtBcd, 0, 2, false},  {"N4", FieldType::FmtBcd, 0, 4, false},
        {"N42", FieldType::FmtBcd, 0, 2, false}, {"DT", FieldType::Date, 0, 0, false},
        {"TM", FieldType::Time, 0, 0, false},    {"TS", FieldType::DateTime, 0, 0, false},
        {"C", FieldType::String, 5, 0, false},   {"V", FieldType::String, 40, 0, false},
        {"M", FieldType::Memo, 0, 0, false},     {"BL", FieldType::Blob, 0, 0, false},
        {"BO", FieldType::Boolean, 0, 0, false},
    };
    // ASSERT rather than EXPECT, so a wrong count stops the test before the loop indexes past the
    // expected array.
    ASSERT_EQ(set.FieldCount(), std::size(expected));
    for (std::size_t i = 0; i < set.FieldCount(); ++i) {
        const db::Field field = set.Fields(i);
        EXPECT_EQ(field.FieldName(), expected[i].name);
        EXPECT_EQ(field.DataType(), expected[i].type) << expected[i].name;
        EXPECT_EQ(field.Size(), expected[i].size) << expected[i].name;
        EXPECT_EQ(field.Scale(), expected[i].scale) << expected[i].name;
        EXPECT_EQ(field.Required(), expected[i].required) << expected[i].name;
    }
    // A lower-case name still finds BL, and the cast pins the integer value of its FieldType, so
    // reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(set.FieldByName("bl").DataType()), 15);
    try {
        set.FieldByName("NEMA");
        FAIL() << "found a missing field";
    } catch (const platform::Exception& error) {
        // The message is prefixed with the name passed to the constructor, here "cdsTipovi".
        EXPECT_EQ(error.Message(), "cdsTipovi: Field 'NEMA' not found");
    }
}

TEST_F(DataSetTest, ReadsNullsAsEmptyAndZero) {
    database.RunSql("INSERT INTO TIPOVI (ID) VALUES (1); COMMIT;");
    DataSet set(connection);
    set.SetSql("SELECT * FROM TIPOVI");
    set.Open();
    // The row set only ID, so every other column is null; IsNull tells it apart, while each As...
    // accessor reads it as empty text or zero.
    EXPECT_TRUE(set.FieldByName("V").IsNull());
    EXPECT_EQ(set.FieldByName("V").AsString(), "");
    EXPECT_EQ(set.FieldByName("I").AsInteger(), 0);
    EXPECT_EQ(set.FieldByName("N4").AsFloat(), 0.0);
    EXPECT_EQ(set.FieldByName("N4").AsDecimal().units, 0);
    EXPECT_EQ(set.FieldByName("TS").AsDateTime().Milliseconds(), 0);
    EXPECT_EQ(set.FieldByName("M").AsString(), "");
}

TEST_F(DataSetTest, MovesItsCursorOverTheRows) {
    DataSet set(connection);
    set.SetSql("SELECT ID, NAZIV, KOLICINA FROM ARTIKLI WHERE ID >= :OD ORDER BY ID");
    // The parameter is named without the colon the SQL uses; with OD = 1 all three articles match.
    set.ParamByName("OD").SetAsInteger(1);
    int scrolls = 0;
    set.afterScroll = [&](DataSet&) { ++scrolls; };
    set.Open();
    EXPECT_EQ(set.RecordCount(), 3);
    // afterScroll already ran once, for the cursor landing on the first record during Open.
    EXPECT_EQ(scrolls, 1);
    std::vector<std::string> names;
    for (set.First(); !set.Eof(); set.Next()) names.push_back(set.FieldByName("naziv").AsString());
    EXPECT_EQ(names, (Rows{"Hleb", "Mleko", "Jaja"}));
    // Next past the last record sets Eof but leaves the cursor on record 3, so fields still read
    // that row, with KOLICINA printed at four decimal places.
    EXPECT_EQ(set.RecNo(), 3);
    EXPECT_EQ(set.FieldByName("KOLICINA").AsString(), "30.0000");

    // The text "2" still finds the integer ID 2.
    EXPECT_TRUE(set.Locate("ID", Value::Text("2")));
    EXPECT_EQ(set.FieldByName("NAZIV").AsString(), "Mleko");
    EXPECT_FALSE(set.Locate("ID", Value::Integer(7)));
    // A failed Locate leaves the cursor where the previous one put it.
    EXPECT_EQ(set.RecNo(), 2);

    set.Close();
    // A closed set has no fields to look up; its parameter keeps its value and can be changed
    // before reopening.
    EXPECT_THROW(set.FieldByName("ID"), platform::DatabaseError);
    set.ParamByName("OD").SetAsInteger(9);
    set.Open();
    EXPECT_TRUE(set.IsEmpty());
    EXPECT_TRUE(set.Eof());
    // On an empty open set FieldByName still works and reads as empty instead of throwing.
    EXPECT_EQ(set.FieldByName("ID").AsString(), "");
}

TEST_F(DataSetTest, AppliesEditsAppendsAndDeletesByKey) {
    DataSet set(connection, "cdsArtikli");
    set.SetSql("SELECT A.ID, A.NAZIV, A.CENA, A.KOLICINA, A.\"VALUE\" FROM ARTIKLI A ORDER BY A.ID");
    set.Open();
    // Another program renames an article meanwhile; only changed columns are written back.
    database.RunSql("UPDATE ARTIKLI SET NAZIV = 'Mleko 2' WHERE ID = 2; COMMIT;");

    ASSERT_TRUE(set.Locate("ID", Value::Integer(2)));
    set.Edit();
    // The text "130" is converted to CENA's type and stored as 130.00.
    set.FieldByName("CENA").SetAsString("130");
    set.FieldByName("value").SetAsInteger(7);
    set.Post();
    set.Append();
    set.FieldByName("ID").SetAsInteger(4);
    set.FieldByName("NAZIV").SetAsString("Sir \xE8");
    set.FieldByName("KOLICINA").SetAsDecimal({12345, 4});
    set.Post();
    set.First();
    // First moves to ID 1, so the delete removes Hleb.
    set.Delete();
    EXPECT_EQ(set.ChangeCount(), 3);
    // Three pending changes (edit, insert, delete); the record count is 3 - 1 + 1 = 3.
    EXPECT_EQ(set.RecordCount(), 3);

    // The result counts failed records, so 0 means every change was written; ID 4 got no CENA,
    // hence its '-'.
    EXPECT_EQ(set.ApplyUpdates(0), 0);
    EXPECT_EQ(set.ChangeCount(), 0);
    EXPECT_EQ(Articles(), (Rows{"2 Mleko 2 130.00", "3 Jaja 18.00", "4 Sir \xE8 -"}));
    EXPECT_EQ(database.QueryColumn("SELECT \"VALUE\" FROM ARTIKLI WHERE ID = 2"), Rows{"7"});
    EXPECT_EQ(database.QueryColumn("SELECT KOLICINA FROM ARTIKLI WHERE ID = 4"), Rows{"1.2345"});

    // Applied records are clean: a second apply writes nothing.
    EXPECT_EQ(set.ApplyUpdates(0), 0);
}

TEST_F(DataSetTest, ApplyErrorRollsBackAndReportsTheRecord) {
    DataSet set(connection, "cdsArtikli");
    set.SetSql("SELECT ID, NAZIV, CENA FROM ARTIKLI ORDER BY ID");
    set.Open();
    // Open leaves the cursor on ID 1, so this sets Hleb's price to 100 units at scale 2, that is
    // 1.00.
    set.Edit();
    set.FieldByName("CENA").SetAsDecimal({100, 2});
    set.Append();  // posts the edit first
    // ID 2 already exists, so applying this insert breaks the key.
    set.FieldByName("ID").SetAsInteger(2);
    set.FieldByName("NAZIV").SetAsString("Dupli");
    set.Post();

    std::vector<std::string> reported;
    // The handler sees the set on the failed record, so NAZIV reads "Dupli"; the test expects the
    // insert's kind to convert to 1.
    set.onReconcileError = [&](DataSet& failed, const platform::DatabaseError& error, UpdateKind kind) {
        reported.push_back(failed.FieldByName("NAZIV").AsString() + " " + std::to_string(static_cast<int>(kind)) +
                           (error.Message().find("PRIMARY or UNIQUE KEY") != std::string::npos ? " key" : " ?"));
    };
    // With limit 0 a single failure rolls back the whole apply: Hleb keeps 55.90 and both changes
    // stay pending.
    EXPECT_EQ(set.ApplyUpdates(0), 1);
    EXPECT_EQ(reported, (Rows{"Dupli 1 key"}));
    EXPECT_EQ(Articles(), (Rows{"1 Hleb 55.90", "2 Mleko 129.99", "3 Jaja 18.00"}));
    EXPECT_EQ(set.ChangeCount(), 2);

    // Without a limit the good record is written and the failed one stays pending.
    EXPECT_EQ(set.ApplyUpdates(-1), 1);
    EXPECT_EQ(Articles(), (Rows{"1 Hleb 1.00", "2 Mleko 129.99", "3 Jaja 18.00"}));
    EXPECT_EQ(set.ChangeCount(), 1);
}

TEST_F(DataSetTest, ARecordGoneFromTheTableIsAnError) {
    DataSet set(connection);
    set.SetSql("SELECT ID, NAZIV FROM ARTIKLI WHERE ID = 3");
    set.Open();
    database.RunSql("DELETE FROM ARTIKLI WHERE ID = 3; COMMIT;");
    set.Edit();
    set.FieldByName("NAZIV").SetAsString("Jaja 2");
    std::string message;
    set.onReconcileError = [&](DataSet&, const platform::DatabaseError& error, UpdateKind) { message = error.Message(); };
    // The edit was never posted, yet ApplyUpdates counts it, so the apply takes in a pending edit
    // too.
    EXPECT_EQ(set.ApplyUpdates(0), 1);
    EXPECT_EQ(message, "Record not found or changed by another user");
}

TEST_F(DataSetTest, InsideTheConnectionsTransactionOnlyItsOwnWritesAreUndone) {
    connection.StartTransaction();
    db::Statement note(connection, "INSERT INTO BELESKE (BROJ) VALUES (5)");
    note.Execute();
    DataSet set(connection);
    set.SetSql("SELECT ID, NAZIV FROM ARTIKLI ORDER BY ID");
    set.Open();
    set.Edit();
    set.FieldByName("NAZIV").SetAsString("Hleb 2");
    set.Append();
    set.FieldByName("ID").SetAsInteger(3);  // taken
    set.FieldByName("NAZIV").SetAsString("x");
    // One failure: the set undoes its own edit of ID 1 but leaves the connection's transaction
    // open, with the note insert still in it.
    EXPECT_EQ(set.ApplyUpdates(0), 1);
    EXPECT_TRUE(connection.InTransaction());
    connection.Commit();
    // One row after one insert means the note survived the set's rollback, while ID 1 keeps the
    // name Hleb.
    EXPECT_EQ(database.QueryColumn("SELECT COUNT(*) FROM BELESKE"), Rows{"1"});
    EXPECT_EQ(database.QueryColumn("SELECT NAZIV FROM ARTIKLI WHERE ID = 1"), Rows{"Hleb"});
}

TEST_F(DataSetTest, LocatesByAllFieldsWhereTheTableHasNoKey) {
    database.RunSql("INSERT INTO BELESKE (BROJ, TEKST) VALUES (1, 'a'); INSERT INTO BELESKE (BROJ) VALUES (1); COMMIT;");
    DataSet set(connection);
    // NULLS FIRST puts the row with a null TEKST first, so Open leaves the cursor on it.
    set.SetSql("SELECT BROJ, TEKST FROM BELESKE ORDER BY TEKST NULLS FIRST");
    set.Open();
    ASSERT_TRUE(set.FieldByName("TEKST").IsNull());
    set.Edit();
    set.FieldByName("TEKST").SetAsString("b");
    set.Post();
    try {
        // By default records are found by primary key and BELESKE has none, so the apply throws
        // instead of reporting through onReconcileError.
        set.ApplyUpdates(0);
        FAIL() << "applied by a key the table does not have";
    } catch (const platform::DatabaseError& error) {
        EXPECT_NE(error.Message().find("no primary key"), std::string::npos) << error.Message();
    }
    // AllFields finds the record by all its original values, BROJ 1 and a null TEKST, which match
    // only the second row.
    set.SetUpdateMode(db::UpdateMode::AllFields);
    EXPECT_EQ(set.ApplyUpdates(0), 0);
    EXPECT_EQ(database.QueryColumn("SELECT TEKST FROM BELESKE ORDER BY TEKST"), (Rows{"a", "b"}));
}

TEST_F(DataSetTest, WritesTheNamedTableOfAJoin) {
    database.RunSql("INSERT INTO BELESKE (BROJ, TEKST) VALUES (1, 'napomena'); COMMIT;");
    DataSet set(connection);
    set.SetSql("SELECT A.ID, A.CENA, B.TEKST FROM ARTIKLI A LEFT JOIN BELESKE B ON B.BROJ = A.ID WHERE A.ID = 1");
    set.Open();
    set.Edit();
    set.FieldByName("CENA").SetAsFloat(60.5);
    set.FieldByName("TEKST").SetAsString("ignored");
    set.Post();
    // The select reads two tables, so no single table to write can be picked and the apply throws.
    EXPECT_THROW(set.ApplyUpdates(0), platform::DatabaseError);  // two tables: which one?
    set.SetTableName("artikli");
    set.SetKeyFields({"id"});
    EXPECT_EQ(set.ApplyUpdates(0), 0);
    EXPECT_EQ(Articles()[0], "1 Hleb 60.50");
    // TEKST belongs to BELESKE, not the named table, so its change is not written.
    EXPECT_EQ(database.QueryColumn("SELECT TEKST FROM BELESKE"), Rows{"napomena"});
}

TEST_F(DataSetTest, PostChecksRequiredFieldsAndEventsRun) {
    DataSet set(connection, "cdsArtikli");
    set.SetSql("SELECT ID, NAZIV FROM ARTIKLI ORDER BY ID");
    set.Open();
    // The set is browsing, not editing, so setting a field throws.
    EXPECT_THROW(set.FieldByName("NAZIV").SetAsString("x"), platform::DatabaseError);  // not editing

    set.onNewRecord = [](DataSet& ds) { ds.FieldByName("ID").SetAsInteger(10); };
    std::string postError;
    set.onPostError = [&](DataSet&, const platform::Exception& error) { postError = error.Message(); };
    set.Append();
    EXPECT_EQ(set.FieldByName("ID").AsInteger(), 10);
    // NAZIV is required and was never set; Post throws after passing the message to onPostError,
    // and the record stays in Insert state.
    EXPECT_THROW(set.Post(), platform::DatabaseError);
    EXPECT_EQ(postError, "Field 'NAZIV' must have a value");
    EXPECT_EQ(set.State(), db::DataSetState::Insert);
    set.Cancel();
    EXPECT_EQ(set.RecordCount(), 3);

    // A new record that only got its starting values is dropped when the cursor moves.
    set.Append();
    // The appended record holds only the ID from onNewRecord, so moving the cursor drops it
    // instead of posting it.
    set.First();
    EXPECT_EQ(set.RecordCount(), 3);
    EXPECT_EQ(set.ChangeCount(), 0);
}

TEST_F(DataSetTest, RefreshReadsAgainAndKeepsTheRecordNumber) {
    DataSet set(connection);
    set.SetSql("SELECT ID, CENA FROM ARTIKLI ORDER BY ID");
    set.Open();
    set.Next();
    set.Next();
    database.RunSql("UPDATE ARTIKLI SET CENA = 19.00 WHERE ID = 3; COMMIT;");
    // Refresh rereads the rows and returns to record number 3, which now shows the new price.
    set.Refresh();
    EXPECT_EQ(set.RecNo(), 3);
    EXPECT_EQ(set.FieldByName("CENA").AsString(), "19.00");

    set.Edit();
    set.FieldByName("CENA").SetAsInteger(20);
    set.Post();
    // A pending change blocks Refresh; Close and Open discard it, so the change count returns to
    // 0.
    EXPECT_THROW(set.Refresh(), platform::DatabaseError);
    set.Close();
    EXPECT_FALSE(set.Active());
    set.Open();
    EXPECT_EQ(set.ChangeCount(), 0);
}

}  // namespace
