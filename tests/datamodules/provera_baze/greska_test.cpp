// The local copy of a server statement that failed to replay.
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "db/dataset.h"
#include "db/statement.h"
#include "support/datamodules/moduli.h"

namespace test_moduli {
namespace {

class GreskaTest : public ModuliTest {
protected:
    // The failed server row, as the replay's query stands on it.
    void Kopiraj(const std::string& serverId) {
        // The row is read through Konekcije->sqlSinhro's connection, so UpisiGresku gets a dataset
        // opened on the server's SIN_LOG.
        db::DataSet izvor(Konekcije->sqlSinhro.Connection(), "fdSinLogD");
        izvor.SetSql("select * from SIN_LOG where ID = " + serverId);
        izvor.Open();
        // An ASSERT in a void helper returns from the helper only. If the row is missing,
        // UpisiGresku is never called, and the test goes on to fail on the copy count.
        ASSERT_FALSE(izvor.IsEmpty());
        DM_PROVERA_BAZE->UpisiGresku(izvor);
        // The dataset must still stand on the same row after UpisiGresku, so the copy must not
        // move or close the caller's cursor.
        EXPECT_EQ(izvor.FieldByName("ID").AsString(), serverId);
    }
    // Returns every local SIN_LOG row copied from the given server id, ordered by local ID. The
    // tests index the columns in select-list order, from 0 = ID to 11 = ID_KLIJENTA.
    std::vector<std::vector<db::Value>> Kopije(const std::string& serverId) {
        const auto veza = test_support::Shop::Connect(O().Local());
        db::Statement upit(*veza,
                           "select ID, SQL, \"USER\", TS, TID, ADRESA, PROCES, URADJENO, DATUM, TABELA, IDBAZE, "
                           "ID_KLIJENTA from SIN_LOG where ID_KLIJENTA = " + serverId + " order by ID");
        std::vector<std::vector<db::Value>> redovi;
        for (upit.Open(); !upit.Eof(); upit.Next()) redovi.push_back(upit.Row());
        return redovi;
    }
};

TEST_F(GreskaTest, EachFailureAddsACopyUnderANewId) {
    O().Replication().RunSql(
        "INSERT INTO SIN_LOG (ID, SQL, \"USER\", TS, TID, ADRESA, PROCES, URADJENO, DATUM, TABELA, IDBAZE)"
        " VALUES (1234, 'UPDATE TLOKACIJA SET ADRESA = ''x''', 'SYSDBA', CURRENT_TIMESTAMP, 5, '10.0.0.5',"
        " 'Pelorin', 0, '2024-03-05 10:20:30', 'TLOKACIJA', 7); COMMIT;");
    // The mark is taken after the setup insert, so the check at the end sees only lines written by
    // the two copies. A successful copy writes none.
    const std::size_t oznaka = O().Log().Mark();

    Kopiraj("1234");
    Kopiraj("1234");

    const auto kopije = Kopije("1234");
    ASSERT_EQ(kopije.size(), 2u);
    // Copying the same server row twice gives two rows, each under its own local id. Duplicates
    // are not merged.
    EXPECT_NE(kopije[0][0].AsInt64(), kopije[1][0].AsInt64());
    for (const auto& k : kopije) {
        // The doubled quote in the insert is SQL escaping, so the stored and copied text holds a
        // single quote.
        EXPECT_EQ(k[1].AsString(), "UPDATE TLOKACIJA SET ADRESA = 'x'");
        // USER, TS, TID, ADRESA and PROCES stay null in the copy even though the server row fills
        // each of them.
        for (const int prazno : {2, 3, 4, 5, 6}) EXPECT_TRUE(k[prazno].IsNull()) << prazno;
        // URADJENO is -1 in the copy, whatever the server row held (here 0).
        EXPECT_EQ(k[7].AsInteger(), -1);
        // DATUM, TABELA and IDBAZE are carried over as the server row has them.
        EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", k[8].AsDateTime()), "2024-03-05 10:20:30");
        EXPECT_EQ(k[9].AsString(), "TLOKACIJA");
        EXPECT_EQ(k[10].AsInt64(), 7);
        EXPECT_EQ(k[11].AsInt64(), 1234);
    }
    EXPECT_TRUE(O().Log().Entries(oznaka).empty());
}

TEST_F(GreskaTest, NullDateAndDatabaseIdAndA64BitId) {
    O().Replication().RunSql("INSERT INTO SIN_LOG (ID, SQL, TABELA) VALUES (5000000000, 'DELETE FROM X', 'X'); COMMIT;");

    Kopiraj("5000000000");

    const auto kopije = Kopije("5000000000");
    ASSERT_EQ(kopije.size(), 1u);
    // A null server DATUM reads back from the copy as 1899-12-30 00:00:00, not as null.
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", kopije[0][8].AsDateTime()), "1899-12-30 00:00:00");
    EXPECT_EQ(kopije[0][10].AsInt64(), 0);
    // 5000000000 does not fit in 32 bits, so ID_KLIJENTA must hold the server id as a 64-bit
    // value.
    EXPECT_EQ(kopije[0][11].AsInt64(), 5000000000LL);
}

TEST_F(GreskaTest, CopyThatCannotBeWrittenLeavesOneLine) {
    O().Replication().RunSql("INSERT INTO SIN_LOG (ID, SQL, TABELA) VALUES (77, 'DELETE FROM X', 'X'); COMMIT;");
    // Each case prepares the local database so that the copy's insert fails. The cases run in
    // order on the same database.
    const struct {
        const char* naziv;
        const char* priprema;
    } slucajevi[] = {
        // The next id already exists.
        {"taken id", "INSERT INTO SIN_LOG (ID) VALUES (GEN_ID(GEN_SIN_LOG_ID, 0) + 1); COMMIT;"},
        {"no ID_KLIJENTA column", "ALTER TABLE SIN_LOG DROP ID_KLIJENTA; COMMIT;"},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.naziv);
        O().Local().RunSql(s.priprema);
        // The generator value and the row count are read before the copy, so the check can compare
        // against them afterwards.
        const char* const kGenerator = "select gen_id(GEN_SIN_LOG_ID, 0) from rdb$database;";
        const std::string generator = test_support::Shop::Value(O().Local(), kGenerator);
        const std::string redova = test_support::Shop::Value(O().Local(), "select count(*) from SIN_LOG;");
        const std::size_t oznaka = O().Log().Mark();

        Kopiraj("77");

        EXPECT_EQ(test_support::Shop::Value(O().Local(), "select count(*) from SIN_LOG;"), redova);
        // The id was consumed all the same.
        EXPECT_EQ(test_support::Shop::Value(O().Local(), kGenerator), std::to_string(std::stoll(generator) + 1));
        const auto linije = O().Log().Entries(oznaka);
        ASSERT_EQ(linije.size(), 1u);
        EXPECT_EQ(linije[0].level, "Critical");
        // rfind with start 0 matches only at position 0, so this checks that the text begins with
        // the prefix.
        EXPECT_EQ(linije[0].text.rfind("TDM_PROVERA_BAZE::UpisiGresku greska: ", 0), 0u) << linije[0].text;
    }
}

}  // namespace
}  // namespace test_moduli
