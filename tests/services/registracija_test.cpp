/*
 * Tests how registering a computer writes the TBLRACUNARI rows of its GUID in the local database.
 * The first start inserts a row. Later starts overwrite the versions, name and addresses, and
 * raise the change count by one when the name or the address list differs; only then are the
 * previous name and addresses kept. Rows are read back as one formatted string each, so each case
 * compares plain strings. Failing to read the config or to find a column leaves the table
 * unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "services/helper.h"
#include "support/fixture_db.h"
#include "support/shop.h"

namespace {

// A fixed GUID, so every row written and read belongs to the computer under test.
const char* const kGuid = "{AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE}";

// Only the name, the addresses and the MP version vary between cases; the sinhro version stays
// "20250202".
TCompInfo Racunar(std::string naziv, std::vector<std::string> adrese, std::string verzijaMp = "20250101") {
    TCompInfo info;
    info.Guid = kGuid;
    info.VerzijaMp = std::move(verzijaMp);
    info.VerzijaSinhro = "20250202";
    info.NazivRacunara = std::move(naziv);
    info.IpAdrese = std::move(adrese);
    return info;
}

class RegistrujRacunarTest : public ::testing::Test {
protected:
    test_support::Shop shop_{{.databases = test_support::ShopDatabases::Local, .centralService = false}};
    const test_support::FixtureDatabase& baza_ = shop_.Local();
    THelper helper_;

    // Each test starts from an empty table, so Redovi sees only that test's rows.
    void SetUp() override { baza_.RunSql("DELETE FROM TBLRACUNARI;\n"); }

    void Registruj(const TCompInfo& info) {
        const auto rezultat = helper_.RegistrujRacunar(info);
        ASSERT_TRUE(rezultat->DajUspeh()) << rezultat->DajPoruku();
        EXPECT_TRUE(rezultat->DajVrednost());
        EXPECT_EQ(rezultat->DajPoruku(), "");
    }

    // Each row of this GUID as "versions|name|ip|count|old name|old ip|allowed", NULL as "-".
    std::vector<std::string> Redovi() const {
        // Fields are joined with "|", and the stored IP list also separates addresses with "|", so
        // a row with two addresses has one more "|". A NULL shows as "-" and an empty string as
        // nothing.
        return baza_.QueryColumn(
            "SELECT COALESCE(VERZIJA_MP, '-') || '/' || COALESCE(VERZIJA_SINHRO, '-') || '|' || "
            "COALESCE(NAZIV_RACUNARA, '-') || '|' || COALESCE(IP, '-') || '|' || "
            "COALESCE(CAST(INFO_BROJ_PROMENA AS VARCHAR(12)), '-') || '|' || COALESCE(STARI_NAZIV, '-') || '|' || "
            "COALESCE(STARI_IP, '-') || '|' || COALESCE(CAST(SINHRO_DOZVOLJEN AS VARCHAR(6)), '-') "
            "FROM TBLRACUNARI WHERE GUID = '" + std::string(kGuid) + "'");
    }
};

TEST_F(RegistrujRacunarTest, FirstStartInsertsTheRow) {
    Registruj(Racunar("KASA1", {"10.0.0.5", "192.168.1.20"}));
    // On insert, the addresses are joined by "|" in the given order, and the count, old values and
    // permission stay NULL.
    EXPECT_EQ(Redovi(), std::vector<std::string>{"20250101/20250202|KASA1|10.0.0.5|192.168.1.20|-|-|-|-"});
}

struct SlucajPromene {
    const char* opis;
    const char* sacuvano;  // NAZIV_RACUNARA, IP, INFO_BROJ_PROMENA of the stored row as SQL
    TCompInfo racunar;
    std::string posle;
};

TEST_F(RegistrujRacunarTest, LaterStartsRewriteAndCountChanges) {
    // Unchanged name and addresses keep the count (a NULL becomes 0) and set both old columns to
    // empty strings. A change adds one and copies the stored name and addresses, with a stored
    // NULL name becoming empty. Address order counts as a change; letter case of the name does
    // not; no address equals a NULL IP.
    const SlucajPromene slucajevi[] = {
        {"nothing changed", "'KASA1', '10.0.0.5|192.168.1.20', 3", Racunar("KASA1", {"10.0.0.5", "192.168.1.20"}),
         "20250101/20250202|KASA1|10.0.0.5|192.168.1.20|3|||-"},
        {"only the versions changed", "'KASA1', '10.0.0.5', 3", Racunar("KASA1", {"10.0.0.5"}, "20260101"),
         "20260101/20250202|KASA1|10.0.0.5|3|||-"},
        {"a NULL count is written as 0", "'KASA1', '10.0.0.5', NULL", Racunar("KASA1", {"10.0.0.5"}),
         "20250101/20250202|KASA1|10.0.0.5|0|||-"},
        {"name changed keeps both old values", "'KASA1', '10.0.0.5', 3", Racunar("KASA2", {"10.0.0.5"}),
         "20250101/20250202|KASA2|10.0.0.5|4|KASA1|10.0.0.5|-"},
        {"addresses in another order", "'KASA1', '10.0.0.5|10.0.0.6', 0", Racunar("KASA1", {"10.0.0.6", "10.0.0.5"}),
         "20250101/20250202|KASA1|10.0.0.6|10.0.0.5|1|KASA1|10.0.0.5|10.0.0.6|-"},
        {"name differs only in case", "'kasa1', '10.0.0.5', 3", Racunar("KASA1", {"10.0.0.5"}),
         "20250101/20250202|KASA1|10.0.0.5|3|||-"},
        {"no address equals a NULL address", "'KASA1', NULL, 3", Racunar("KASA1", {}),
         "20250101/20250202|KASA1||3|||-"},
        {"a NULL name is a change", "NULL, '10.0.0.5', 3", Racunar("KASA1", {"10.0.0.5"}),
         "20250101/20250202|KASA1|10.0.0.5|4||10.0.0.5|-"},
        {"a quote in the name is data", "'KASA1', '10.0.0.5', 0", Racunar("O'Brien kasa", {"10.0.0.5"}),
         "20250101/20250202|O'Brien kasa|10.0.0.5|1|KASA1|10.0.0.5|-"},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.opis);
        baza_.RunSql("DELETE FROM TBLRACUNARI;\n"
                     "INSERT INTO TBLRACUNARI (GUID, VERZIJA_MP, VERZIJA_SINHRO, NAZIV_RACUNARA, IP, "
                     "INFO_BROJ_PROMENA, STARI_NAZIV, STARI_IP) VALUES ('" + std::string(kGuid) +
                     "', '20000101', '20000101', " + s.sacuvano + ", 'staro', 'staro');\n");
        Registruj(s.racunar);
        EXPECT_EQ(Redovi(), std::vector<std::string>{s.posle});
    }
}

TEST_F(RegistrujRacunarTest, RowsSharingTheGuidAreAllRewritten) {
    // Two rows share the GUID: the first has permission 1 and count 5, the second no permission
    // and count 7.
    baza_.RunSql("INSERT INTO TBLRACUNARI (GUID, NAZIV_RACUNARA, IP, INFO_BROJ_PROMENA, SINHRO_DOZVOLJEN) "
                 "VALUES ('" + std::string(kGuid) + "', 'KASA1', '', 5, 1);\n"
                 "INSERT INTO TBLRACUNARI (GUID, NAZIV_RACUNARA, IP, INFO_BROJ_PROMENA) "
                 "VALUES ('" + std::string(kGuid) + "', 'KASA9', '', 7);\n");
    Registruj(Racunar("KASA1", {}));
    // The first row decides; synchronisation permission is never touched.
    const std::vector<std::string> redovi = Redovi();
    ASSERT_EQ(redovi.size(), 2u);
    // Both rows end with name KASA1 and count 5, and each keeps its own permission.
    EXPECT_NE(std::find(redovi.begin(), redovi.end(), "20250101/20250202|KASA1||5|||1"), redovi.end());
    EXPECT_NE(std::find(redovi.begin(), redovi.end(), "20250101/20250202|KASA1||5|||-"), redovi.end());
}

TEST_F(RegistrujRacunarTest, FailuresLeaveTheTableAsItWas) {
    // An empty config has no FB section, so registering fails with exactly this text and writes
    // nothing.
    shop_.WriteConfigText("{}");
    const auto bezKonfiga = helper_.RegistrujRacunar(Racunar("KASA1", {}));
    EXPECT_FALSE(bezKonfiga->DajUspeh());
    EXPECT_EQ(bezKonfiga->DajPoruku(), "Greska pri citanju konfiga1: Sekcija FB ne postoji u fajlu confQV.json");
    EXPECT_TRUE(Redovi().empty());

    const test_support::FixtureDatabase stara;
    // An old-style table without INFO_BROJ_PROMENA or the old-value and permission columns.
    stara.RunSql("CREATE TABLE TBLRACUNARI (GUID VARCHAR(38), VERZIJA_MP VARCHAR(8), VERZIJA_SINHRO VARCHAR(8), "
                 "NAZIV_RACUNARA VARCHAR(100), IP VARCHAR(500));\n"
                 "INSERT INTO TBLRACUNARI VALUES ('" + std::string(kGuid) + "', '1', '1', 'KASA1', '');\n");
    // Restores a full config, then points the baza2006 entry at that old database.
    shop_.WriteConfig();
    shop_.SetDbx("baza2006", "127.0.0.1/3050:" + stara.Path());
    const auto bezKolone = helper_.RegistrujRacunar(Racunar("KASA2", {}));
    EXPECT_FALSE(bezKolone->DajUspeh());
    // The failure names the missing column, and the stored name stays "KASA1".
    EXPECT_NE(bezKolone->DajPoruku().find("INFO_BROJ_PROMENA"), std::string::npos) << bezKolone->DajPoruku();
    EXPECT_EQ(stara.QueryColumn("SELECT NAZIV_RACUNARA FROM TBLRACUNARI"), std::vector<std::string>{"KASA1"});
}

}  // namespace
