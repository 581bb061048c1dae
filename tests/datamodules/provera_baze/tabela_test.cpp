// Table repair: the server's columns that the local table lacks are added.
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "support/datamodules/moduli.h"

namespace test_moduli {
namespace {

using TabelaTest = ModuliTest;

// The names are trimmed because rdb$field_name is blank-padded, and they are ordered by field
// position so that two lists compare in column order; the table name goes into the SQL as given,
// so it must match the stored uppercase name.
std::vector<std::string> Kolone(const test_support::FixtureDatabase& baza, const std::string& tabela) {
    return baza.QueryColumn(
        "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = '" + tabela +
        "' order by rdb$field_position;");
}

TEST_F(TabelaTest, MissingColumnsAreAddedInTheServersOrder) {
    O().Replication().RunSql(
        "CREATE TABLE TPROBNA (ID INTEGER, KOLICINA NUMERIC(18,4), ADRESA VARCHAR(40),"
        " NAPOMENA VARCHAR(100) DEFAULT 'bez'); COMMIT;");
    O().Local().RunSql("CREATE TABLE TPROBNA (ID INTEGER, KOLICINA NUMERIC(18,4)); COMMIT;");
    const std::size_t oznaka = O().Log().Mark();

    DM_PROVERA_BAZE->ProveriTabelu("TPROBNA");

    // The lists match only if ADRESA and NAPOMENA were appended after ID and KOLICINA, in the
    // server's order.
    EXPECT_EQ(Kolone(O().Local(), "TPROBNA"), Kolone(O().Replication(), "TPROBNA"));
    const auto linije = O().Log().Entries(oznaka);
    // One Info line is logged per added column, and none for the two columns that already existed.
    ASSERT_EQ(linije.size(), 2u);
    EXPECT_EQ(linije[0].text, "Sinhro_SinLog  Ubaceno polje ADRESA u tabelu TPROBNA");
    EXPECT_EQ(linije[1].text, "Sinhro_SinLog  Ubaceno polje NAPOMENA u tabelu TPROBNA");
    EXPECT_EQ(linije[1].level, "Info");

    // The columns are really there: a row takes them, the default included.
    O().Local().RunSql("INSERT INTO TPROBNA (ID, ADRESA) VALUES (1, 'Glavna 1'); COMMIT;");
    // The row left NAPOMENA out, so "bez" shows that the server's DEFAULT was copied along with
    // the type.
    EXPECT_EQ(test_support::Shop::Value(O().Local(), "select NAPOMENA from TPROBNA;"), "bez");

    const std::size_t drugi = O().Log().Mark();
    // A second repair finds nothing missing and logs nothing, so repeating it is harmless.
    DM_PROVERA_BAZE->ProveriTabelu("TPROBNA");
    EXPECT_TRUE(O().Log().Entries(drugi).empty());
}

TEST_F(TabelaTest, TableUnknownToTheServerChangesNothing) {
    // TBLHOST's columns serve as a spot check that the local database stays unchanged.
    const auto pre = Kolone(O().Local(), "TBLHOST");
    const std::size_t oznaka = O().Log().Mark();
    DM_PROVERA_BAZE->ProveriTabelu("NEPOSTOJECA");
    EXPECT_TRUE(O().Log().Entries(oznaka).empty());
    EXPECT_EQ(Kolone(O().Local(), "TBLHOST"), pre);
}

TEST_F(TabelaTest, RefusedScriptEndsTheRepairWithOneLine) {
    // The server's table does not exist locally at all: its first script fails.
    O().Replication().RunSql("CREATE TABLE TNOVA (ID INTEGER, NAZIV VARCHAR(20)); COMMIT;");
    const std::size_t oznaka = O().Log().Mark();

    // TNOVA is absent locally, so the first added column already fails; the repair stops with one
    // Critical line naming the table, and no per-column lines.
    DM_PROVERA_BAZE->ProveriTabelu("TNOVA");

    const auto linije = O().Log().Entries(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].level, "Critical");
    EXPECT_EQ(linije[0].text.rfind("Sinhro_SinLog  Greska kod ProveriTabelu : ", 0), 0u) << linije[0].text;
    EXPECT_TRUE(linije[0].text.ends_with(" za tabelu:TNOVA")) << linije[0].text;
}

TEST_F(TabelaTest, UnreachableServerLogsTheTable) {
    O().SetDbx("sinhro", test_support::Shop::Unreachable(O().Replication()));
    // Closing sqlSinhro while its settings point at an unreachable server makes the repair's
    // reconnection fail.
    Konekcije->sqlSinhro.Close();
    const std::size_t oznaka = O().Log().Mark();

    DM_PROVERA_BAZE->ProveriTabelu("TPROBNA");

    const auto linije = O().Log().Entries(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].text.rfind("Sinhro_SinLog  Greska kod ProveriTabelu : ", 0), 0u) << linije[0].text;
    EXPECT_TRUE(linije[0].text.ends_with(" za tabelu:TPROBNA"));
}

}  // namespace
}  // namespace test_moduli
