// Table repair: the server's columns that the local table lacks are added.
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/moduli_test.h"

namespace test_moduli {
namespace {

using TabelaTest = ModuliTest;

std::vector<std::string> Kolone(const test_support::FixtureDatabase& baza, const std::string& tabela) {
    return baza.QueryColumn(
        "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = '" + tabela +
        "' order by rdb$field_position;");
}

TEST_F(TabelaTest, MissingColumnsAreAddedInTheServersOrder) {
    O().Sinhro().RunSql(
        "CREATE TABLE TPROBNA (ID INTEGER, KOLICINA NUMERIC(18,4), ADRESA VARCHAR(40),"
        " NAPOMENA VARCHAR(100) DEFAULT 'bez'); COMMIT;");
    O().Lokalna().RunSql("CREATE TABLE TPROBNA (ID INTEGER, KOLICINA NUMERIC(18,4)); COMMIT;");
    const std::size_t oznaka = O().Oznaka();

    DM_PROVERA_BAZE->ProveriTabelu("TPROBNA");

    EXPECT_EQ(Kolone(O().Lokalna(), "TPROBNA"), Kolone(O().Sinhro(), "TPROBNA"));
    const auto linije = O().LogOd(oznaka);
    ASSERT_EQ(linije.size(), 2u);
    EXPECT_EQ(linije[0].tekst, "Sinhro_SinLog  Ubaceno polje ADRESA u tabelu TPROBNA");
    EXPECT_EQ(linije[1].tekst, "Sinhro_SinLog  Ubaceno polje NAPOMENA u tabelu TPROBNA");
    EXPECT_EQ(linije[1].nivo, "Info");

    // The columns are really there: a row takes them, the default included.
    O().Lokalna().RunSql("INSERT INTO TPROBNA (ID, ADRESA) VALUES (1, 'Glavna 1'); COMMIT;");
    EXPECT_EQ(Okolina::Vrednost(O().Lokalna(), "select NAPOMENA from TPROBNA;"), "bez");

    const std::size_t drugi = O().Oznaka();
    DM_PROVERA_BAZE->ProveriTabelu("TPROBNA");
    EXPECT_TRUE(O().LogOd(drugi).empty());
}

TEST_F(TabelaTest, TableUnknownToTheServerChangesNothing) {
    const auto pre = Kolone(O().Lokalna(), "TBLHOST");
    const std::size_t oznaka = O().Oznaka();
    DM_PROVERA_BAZE->ProveriTabelu("NEPOSTOJECA");
    EXPECT_TRUE(O().LogOd(oznaka).empty());
    EXPECT_EQ(Kolone(O().Lokalna(), "TBLHOST"), pre);
}

TEST_F(TabelaTest, RefusedScriptEndsTheRepairWithOneLine) {
    // The server's table does not exist locally at all: its first script fails.
    O().Sinhro().RunSql("CREATE TABLE TNOVA (ID INTEGER, NAZIV VARCHAR(20)); COMMIT;");
    const std::size_t oznaka = O().Oznaka();

    DM_PROVERA_BAZE->ProveriTabelu("TNOVA");

    const auto linije = O().LogOd(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].nivo, "Critical");
    EXPECT_EQ(linije[0].tekst.rfind("Sinhro_SinLog  Greska kod ProveriTabelu : ", 0), 0u) << linije[0].tekst;
    EXPECT_TRUE(linije[0].tekst.ends_with(" za tabelu:TNOVA")) << linije[0].tekst;
}

TEST_F(TabelaTest, UnreachableServerLogsTheTable) {
    O().PostaviDbx("sinhro", Okolina::Nedostupna(O().Sinhro()));
    Konekcije->sqlSinhro.Close();
    const std::size_t oznaka = O().Oznaka();

    DM_PROVERA_BAZE->ProveriTabelu("TPROBNA");

    const auto linije = O().LogOd(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].tekst.rfind("Sinhro_SinLog  Greska kod ProveriTabelu : ", 0), 0u) << linije[0].tekst;
    EXPECT_TRUE(linije[0].tekst.ends_with(" za tabelu:TPROBNA"));
}

}  // namespace
}  // namespace test_moduli
