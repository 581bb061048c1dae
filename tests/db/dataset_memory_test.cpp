// Datasets that live in memory with declared fields, and client-side filters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/dataset.h"
#include "platform/exception.h"
#include "support/fixture_connection.h"
#include "support/fixture_db.h"

namespace {

using db::DataSet;
using db::FieldDef;
using db::FieldType;
using Rows = std::vector<std::string>;

// The fields of ARTIKLI as a buffer declares them, its table named so that it can be applied.
std::vector<FieldDef> ArtikliFields() {
    // CENA is declared as fixed point with two decimals; the table and column names on every field
    // let ApplyUpdates write the appended rows back.
    return {{"ID", FieldType::Integer, 0, 0, true, "ARTIKLI", "ID"},
            {"NAZIV", FieldType::String, 40, 0, true, "ARTIKLI", "NAZIV"},
            {"CENA", FieldType::FmtBcd, 0, 2, false, "ARTIKLI", "CENA"}};
}

void AddArticle(DataSet& set, int id, const std::string& naziv, const std::string& cena) {
    set.Append();
    set.FieldByName("ID").SetAsInteger(id);
    set.FieldByName("NAZIV").SetAsString(naziv);
    // An empty cena leaves CENA NULL, which later queries read back as "-".
    if (!cena.empty()) set.FieldByName("CENA").SetAsString(cena);
    set.Post();
}

// The NAZIV of every record the cursor sees, first to last.
Rows Names(DataSet& set) {
    Rows names;
    // First and Next move only through the records the filter lets through, so the list is exactly
    // the filtered view.
    for (set.First(); !set.Eof(); set.Next()) names.push_back(set.FieldByName("NAZIV").AsString());
    return names;
}

TEST(DataSetInMemory, OpensEmptyWithItsFieldsAndNeverTouchesTheDatabase) {
    // This server and file cannot be reached, so any attempt to attach would fail; the test passes
    // only if no attempt is made.
    db::ConnectionParams nowhere;
    nowhere.server = "127.0.0.1/1";
    nowhere.database = "/nonexistent/nowhere.fdb";
    db::Connection connection(nowhere);
    DataSet buffer(connection, "cdsBafer");
    buffer.SetFieldDefs(ArtikliFields());
    buffer.Open();
    EXPECT_TRUE(buffer.Active());
    EXPECT_TRUE(buffer.IsEmpty());
    ASSERT_EQ(buffer.FieldCount(), 3u);
    // Field lookup ignores letter case.
    EXPECT_EQ(buffer.FieldByName("cena").Scale(), 2);

    AddArticle(buffer, 1, "Hleb", "55.904");
    AddArticle(buffer, 2, "Mleko", "");
    EXPECT_EQ(buffer.RecordCount(), 2);
    EXPECT_EQ(buffer.ChangeCount(), 2);
    buffer.First();
    // "55.904" is stored at scale 2 and reads back as 55.90.
    EXPECT_EQ(buffer.FieldByName("CENA").AsString(), "55.90");  // the field's own scale
    // Refresh needs the database, unlike Open of a buffer with declared fields, so it fails here.
    EXPECT_THROW(buffer.Refresh(), platform::DatabaseError);

    // EmptyDataSet keeps the set open and forgets the pending appends as well; on the empty set a
    // field reads 0.
    buffer.EmptyDataSet();
    EXPECT_TRUE(buffer.Active());
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.ChangeCount(), 0);
    EXPECT_TRUE(buffer.Eof());
    EXPECT_EQ(buffer.FieldByName("ID").AsInteger(), 0);

    AddArticle(buffer, 3, "Jaja", "18");
    // Close and Open drop a buffer's rows, since nothing was written anywhere that could be read
    // back.
    buffer.Close();
    buffer.Open();
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_FALSE(connection.Connected());
}

class DataSetFilterTest : public ::testing::Test {
protected:
    test_support::FixtureDatabase database{{"db_layer"}};
    db::Connection connection{test_support::ConnectionParamsFor(database)};
};

TEST_F(DataSetFilterTest, ABufferWithDeclaredFieldsAppliesToItsTable) {
    DataSet buffer(connection, "cdsBafer");
    buffer.SetFieldDefs(ArtikliFields());
    buffer.Open();
    AddArticle(buffer, 7, "So", "40.5");
    AddArticle(buffer, 8, "Secer", "");
    // ApplyUpdates writes both appends into ARTIKLI, returns 0 here and clears the change count.
    EXPECT_EQ(buffer.ApplyUpdates(0), 0);
    EXPECT_EQ(buffer.ChangeCount(), 0);
    // The fixture table already holds IDs 1 to 3, so ID > 3 shows only the new rows; 40.5 is
    // stored as 40.50 and NULL shows as "-".
    EXPECT_EQ(database.QueryColumn("SELECT ID || ' ' || NAZIV || ' ' || COALESCE(CENA, '-') FROM ARTIKLI "
                                   "WHERE ID > 3 ORDER BY ID"),
              (Rows{"7 So 40.50", "8 Secer -"}));
}

TEST_F(DataSetFilterTest, OnlyTheMatchingRecordsAreSeen) {
    DataSet set(connection, "cdsArtikli");
    set.SetSql("SELECT ID, NAZIV, CENA, \"VALUE\" FROM ARTIKLI ORDER BY ID");
    set.Open();
    const struct {
        const char* filter;
        Rows seen;
    } cases[] = {
        {"naziv='Mleko'", {"Mleko"}},
        {"NAZIV = 'mleko'", {}},
        {"UPPER(naziv)='MLEKO'", {"Mleko"}},
        {"upper( NAZIV ) <> 'JAJA'", {"Hleb", "Mleko"}},
        {"CENA > 50", {"Hleb", "Mleko"}},
        {"CENA <= 55.9", {"Hleb", "Jaja"}},
        {"VALUE = 2", {"Mleko"}},
        {"VALUE <> 2", {"Hleb"}},  // NULL matches no comparison
        {"NAZIV >= 'J'", {"Mleko", "Jaja"}},
        {"naziv='It''s'", {}},
    };
    // Filtering is switched on once, and each SetFilter then replaces the previous filter.
    set.SetFiltered(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        set.SetFilter(c.filter);
        // Text comparisons are case-sensitive unless UPPER is used, and a doubled quote stands for
        // a single one inside a literal.
        EXPECT_EQ(Names(set), c.seen);
        // RecordCount and IsEmpty count only the visible records.
        EXPECT_EQ(set.RecordCount(), static_cast<int>(c.seen.size()));
        EXPECT_EQ(set.IsEmpty(), c.seen.empty());
    }
    set.SetFilter("naziv='Jaja'");
    set.First();
    EXPECT_EQ(set.FieldByName("ID").AsInteger(), 3);
    // RecNo counts within the filtered view, so Jaja (ID 3) is record 1.
    EXPECT_EQ(set.RecNo(), 1);
    // Locate searches only the visible records; once filtering is off, it finds ID 1.
    EXPECT_FALSE(set.Locate("ID", db::Value::Integer(1)));
    set.SetFiltered(false);
    EXPECT_EQ(Names(set), (Rows{"Hleb", "Mleko", "Jaja"}));
    EXPECT_TRUE(set.Locate("ID", db::Value::Integer(1)));
}

TEST_F(DataSetFilterTest, AnEditedRecordThatNoLongerMatchesLeavesTheView) {
    DataSet set(connection, "cdsArtikli");
    set.SetSql("SELECT ID, NAZIV, CENA FROM ARTIKLI ORDER BY ID");
    set.Open();
    set.SetFilter("CENA > 50");
    set.SetFiltered(true);
    set.First();
    // The first visible record is Hleb, and setting its CENA to 10 takes it out of "CENA > 50";
    // after Post the cursor is on Mleko.
    set.Edit();
    set.FieldByName("CENA").SetAsInteger(10);
    set.Post();
    EXPECT_EQ(set.FieldByName("NAZIV").AsString(), "Mleko");
    EXPECT_EQ(Names(set), Rows{"Mleko"});
    // A record appended outside the filter is kept, though not seen.
    set.Append();
    set.FieldByName("ID").SetAsInteger(9);
    set.FieldByName("NAZIV").SetAsString("Voda");
    set.FieldByName("CENA").SetAsInteger(5);
    set.Post();
    // RecordCount counts only Mleko, while ChangeCount counts both the edit and the append.
    EXPECT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.ChangeCount(), 2);
    set.SetFiltered(false);
    EXPECT_EQ(Names(set), (Rows{"Hleb", "Mleko", "Jaja", "Voda"}));
}

TEST_F(DataSetFilterTest, AFilterThatCannotBeReadIsRefused) {
    DataSet set(connection, "cdsArtikli");
    set.SetSql("SELECT ID, NAZIV FROM ARTIKLI");
    set.Open();
    set.SetFiltered(true);
    // The cases are an unknown field, a bare field, an unquoted literal, an unterminated quote,
    // UPPER without parentheses, and two conditions joined with and.
    for (const char* filter : {"NEMA = 1", "NAZIV", "NAZIV = Hleb", "NAZIV = 'Hleb", "UPPER NAZIV = 'X'",
                               "NAZIV = 'a' and ID = 1"}) {
        SCOPED_TRACE(filter);
        // The error comes from SetFilter itself, not from a later read of the records.
        EXPECT_THROW(set.SetFilter(filter), platform::DatabaseError);
    }
}

}  // namespace
