// The credit-sales copy into the central database, pass by pass, against the real
// local and central fixture databases.
#include <gtest/gtest.h>

#include <algorithm>

#include "datamodules/slanje_veresije/dm_slanje_veresije.h"
#include "support/sinhro/okruzenje_kopiranja.h"

namespace {

using kopiranje_test::OkruzenjeKopiranja;

class SlanjeVeresije : public ::testing::Test {
protected:
    // okruzenje is built before this body runs, and the destructor body runs before okruzenje is
    // destroyed, so each test gets a fresh module that never outlives the fixture databases.
    SlanjeVeresije() { DMslanjeVeresije = std::make_unique<TDMslanjeVeresije>(VlasnikModula::Aplikacija); }
    ~SlanjeVeresije() override { DMslanjeVeresije.reset(); }

    // A credit sale; "NULL" leaves a value out.
    void Lokalna(int id, const std::string& vrednost, const std::string& cardId, int poslato, const std::string& guid) {
        // vrednost, cardId and guid are placed in the SQL as written, so callers quote text
        // ('V-1') and pass NULL bare. The remaining columns are fixed, which is why every row that
        // is sent carries 10:15:00, worker 4, MP_FISK_Z_ID 77, warehouse 12, PONISTEN_IZNOS 1.5
        // and IDSMENE 9.
        okruzenje.Izvrsi(okruzenje.VezaLokalna(),
                         "INSERT INTO AC_CREDIT_HISTORY (ID, \"VALUE\", DATE_INSERT, WORKER_ID, CARD_ID, MP_FISK_Z_ID,"
                         " SIFRA_MAGACINA, GUID_MPFISKZ, POSLATO, PONISTEN_IZNOS, IDSMENE, GUID) VALUES (" +
                             std::to_string(id) + ", " + vrednost + ", '2025-03-07 10:15:00', 4, " + cardId +
                             ", 77, 12, 'ABCDEF0123456789', " + std::to_string(poslato) + ", 1.5, 9, " + guid + ")");
    }
    void Centralna(int id, const std::string& guid) {
        // A central row whose values (99, worker 1, card STARA, warehouse 5, PONISTEN_IZNOS 7)
        // differ from every local one, so an update shows exactly which columns it overwrote.
        okruzenje.Izvrsi(okruzenje.VezaCentralna(),
                         "INSERT INTO AC_CREDIT_HISTORY (ID, \"VALUE\", DATE_INSERT, WORKER_ID, CARD_ID, SIFRA_MAGACINA,"
                         " POSLATO, PONISTEN_IZNOS, GUID) VALUES (" +
                             std::to_string(id) + ", 99, '2024-01-01 08:00:00', 1, 'STARA', 5, 0, 7, '" + guid + "')");
    }
    std::vector<std::string> Poslato() {
        // Gives one "ID:POSLATO" entry per local row in ID order, such as "4:0" for a sale that
        // was never sent.
        return okruzenje.Kolona(okruzenje.VezaLokalna(), "SELECT ID || ':' || POSLATO FROM AC_CREDIT_HISTORY ORDER BY ID");
    }
    static std::string Tekst(const std::string& kolona) {
        return "COALESCE(CAST(" + kolona + " AS VARCHAR(300)), '-')";
    }
    // The central rows of a GUID, every column joined by "|", NULL as "-".
    std::vector<std::string> CentralniRedovi(const std::string& guid) {
        // The leading ID distinguishes a row inserted by a pass, whose key comes from the central
        // generator, from one prepared by Centralna.
        return okruzenje.Kolona(
            okruzenje.VezaCentralna(),
            "SELECT ID || '|' || COALESCE(\"VALUE\", '-') || '|' || COALESCE(DATE_INSERT, '-') || '|' ||"
            " COALESCE(WORKER_ID, '-') || '|' || COALESCE(CARD_ID, '-') || '|' || COALESCE(MP_FISK_Z_ID, '-') || '|' ||"
            " COALESCE(SIFRA_MAGACINA, '-') || '|' || COALESCE(GUID_MPFISKZ, '-') || '|' || COALESCE(POSLATO, '-') ||"
            " '|' || COALESCE(PONISTEN_IZNOS, '-') || '|' || COALESCE(IDSMENE, '-') FROM AC_CREDIT_HISTORY"
            " WHERE GUID = '" + guid + "' ORDER BY ID");
    }

    OkruzenjeKopiranja okruzenje;
};

TEST_F(SlanjeVeresije, ANewSaleIsInsertedWithANewKeyAKnownOneUpdatedAndAnAmbiguousOneInsertedAgain) {
    Lokalna(1, "250.1234", "'0007A'", 0, "'V-NOVA'");
    Lokalna(2, "NULL", "'0042'", 0, "'V-POZNATA'");
    Lokalna(3, "10", "NULL", 0, "'V-DVOSTRUKA'");
    Lokalna(4, "NULL", "NULL", 0, "NULL");  // never offered
    Centralna(500, "V-POZNATA");
    Centralna(501, "V-DVOSTRUKA");
    Centralna(502, "V-DVOSTRUKA");

    // Pass 0 takes the sales marked 0. V-NOVA has no central row, V-POZNATA has exactly one,
    // V-DVOSTRUKA has two, and ID 4 has no GUID at all.
    DMslanjeVeresije->ProlazVeresije(0);

    // Rows 1 to 3 are marked 1 whichever path they took, while row 4, without a GUID, keeps its 0.
    EXPECT_EQ(Poslato(), (std::vector<std::string>{"1:1", "2:1", "3:1", "4:0"}));
    EXPECT_EQ(CentralniRedovi("V-NOVA"),
              std::vector<std::string>{
                  "900001|250.1234|2025-03-07 10:15:00.0000|4|0007A|77|12|ABCDEF0123456789|0|1.5000|9"})
        << "every local column but the key, which the central generator gives";
    // The central date, worker and warehouse stay as they were, and MP_FISK_Z_ID stays NULL.
    EXPECT_EQ(CentralniRedovi("V-POZNATA"),
              std::vector<std::string>{"500|0.0000|2024-01-01 08:00:00.0000|1|0042|-|5|-|0|1.5000|-"})
        << "only the amount (NULL as 0), the cancelled amount and the card change";
    // Two central rows with one GUID cannot be told apart, so the sale is inserted as a third; its
    // generated key 900002 sorts last by ID.
    const auto dvostruka = CentralniRedovi("V-DVOSTRUKA");
    ASSERT_EQ(dvostruka.size(), 3u);
    EXPECT_EQ(dvostruka[2].substr(0, 11), "900002|10.0");
    // ID 4 was never written centrally, since no central row has a NULL GUID.
    EXPECT_TRUE(okruzenje.Kolona(okruzenje.VezaCentralna(), "SELECT ID FROM AC_CREDIT_HISTORY WHERE GUID IS NULL").empty());

    // Copying a sale again updates the row the first copy inserted.
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE AC_CREDIT_HISTORY SET POSLATO = 0, \"VALUE\" = 3 WHERE ID = 1");
    // V-NOVA now has exactly one central row, so this pass updates 900001 to the new value 3
    // instead of inserting a second row.
    DMslanjeVeresije->ProlazVeresije(0);
    ASSERT_EQ(CentralniRedovi("V-NOVA").size(), 1u);
    EXPECT_EQ(CentralniRedovi("V-NOVA")[0].substr(0, 13), "900001|3.0000");
}

TEST_F(SlanjeVeresije, ARefusedCentralWriteMarksTheSaleFailedAndTheFailedPassTriesItAgain) {
    Lokalna(1, "5", "'K1'", 0, "'V-1'");
    Lokalna(2, "6", "'K2'", 0, "'V-2'");
    okruzenje.Izvrsi(okruzenje.VezaCentralna(), "CREATE TABLE ODBIJANJE (DA INTEGER)");
    okruzenje.Izvrsi(okruzenje.VezaCentralna(), "INSERT INTO ODBIJANJE (DA) VALUES (1)");
    okruzenje.Izvrsi(okruzenje.VezaCentralna(), "CREATE EXCEPTION ODBIJENA_VERESIJA 'odbijena veresija'");
    // The trigger refuses V-2 only while ODBIJANJE holds a row, so emptying that table lifts the
    // refusal later.
    okruzenje.Izvrsi(okruzenje.VezaCentralna(),
                     "CREATE TRIGGER ODBIJ_VERESIJU FOR AC_CREDIT_HISTORY BEFORE INSERT AS BEGIN "
                     "IF (NEW.GUID = 'V-2' AND EXISTS (SELECT 1 FROM ODBIJANJE)) THEN EXCEPTION ODBIJENA_VERESIJA; END");

    DMslanjeVeresije->ProlazVeresije(0);
    // V-1 is sent and marked 1, while the refused V-2 is marked -1 rather than being left at 0.
    EXPECT_EQ(Poslato(), (std::vector<std::string>{"1:1", "2:-1"}));
    // Pass -1 takes only sales marked -1, so V-1 is untouched; V-2 is refused again, stays -1 and
    // has no central row.
    DMslanjeVeresije->ProlazVeresije(-1);
    EXPECT_EQ(Poslato(), (std::vector<std::string>{"1:1", "2:-1"}));
    EXPECT_TRUE(CentralniRedovi("V-2").empty());

    okruzenje.Izvrsi(okruzenje.VezaCentralna(), "DELETE FROM ODBIJANJE");
    // With the refusal lifted, the same -1 pass sends V-2 and marks it 1.
    DMslanjeVeresije->ProlazVeresije(-1);
    EXPECT_EQ(Poslato(), (std::vector<std::string>{"1:1", "2:1"}));
    EXPECT_EQ(CentralniRedovi("V-2").size(), 1u);
}

TEST_F(SlanjeVeresije, ASaleWithoutGuidOrWhoseMarkIsRefusedKeepsItsMarkAndIsLogged) {
    // ID 1 has an empty GUID and is never offered. The local trigger makes marking ID 2 fail, so
    // only ID 3 goes through cleanly.
    Lokalna(1, "5", "'K1'", 0, "''");
    Lokalna(2, "6", "'K2'", 0, "'V-2'");
    Lokalna(3, "7", "'K3'", 0, "'V-3'");
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "CREATE EXCEPTION NE_OZNACAVAJ 'ne oznacavaj'");
    okruzenje.Izvrsi(okruzenje.VezaLokalna(),
                     "CREATE TRIGGER NE_OZNACI_VERESIJU FOR AC_CREDIT_HISTORY BEFORE UPDATE AS BEGIN "
                     "IF (NEW.ID = 2) THEN EXCEPTION NE_OZNACAVAJ; END");
    // LinijeOd returns only the lines logged after this point, so lines from earlier in the test
    // are not checked.
    const std::size_t oznaka = okruzenje.Oznaka();

    DMslanjeVeresije->ProlazVeresije(0);

    // ID 1 keeps 0 because it was never offered, and ID 2 because its mark could not be written;
    // no central row has an empty GUID.
    EXPECT_EQ(Poslato(), (std::vector<std::string>{"1:0", "2:0", "3:1"}));
    EXPECT_TRUE(okruzenje.Kolona(okruzenje.VezaCentralna(), "SELECT ID FROM AC_CREDIT_HISTORY WHERE GUID = ''").empty());
    const auto linije = okruzenje.LinijeOd(oznaka);
    const auto ima = [&](const std::string& linija) {
        return std::find(linije.begin(), linije.end(), linija) != linije.end();
    };
    EXPECT_TRUE(ima("Critical - Broj veresija bez GUID-a: 1, ne saljem ih."));
    EXPECT_TRUE(ima("Critical - -pocetak-"));
    EXPECT_TRUE(ima("Critical - StartVeresija: oznaka slanja veresije nije upisana"));
    std::string zvezdice;
    // The Info banners begin with 44 "* " pairs; the first has two spaces after "Info -", the
    // second only one.
    for (int i = 0; i < 44; ++i) zvezdice += "* ";
    EXPECT_TRUE(ima("Info -  " + zvezdice + "Ukupno neposlato veresije: 2"));
    EXPECT_TRUE(ima("Info - " + zvezdice + "Pocetak slanja veresije: 07.03.2025 10:15:00"));
    // This debug line must be the last one the pass logs.
    EXPECT_EQ(linije.back(), "Debug - StartVeresija task 3-- slanje veresije pokrenuto, idem na cekanje");
}

// Sales the point-of-sale program left without a GUID can never be found again
// centrally: however many there are, they take no place in a pass.
TEST_F(SlanjeVeresije, AHundredSalesWithoutGuidBeforeAGoodOneLetItGoAndEachPassCountsThemInOneLine) {
    // A hundred with an empty GUID and the lowest IDs fill a whole pass; five more NULL.
    for (int id = 1; id <= 105; ++id) Lokalna(id, "1", "'K'", 0, id <= 100 ? "''" : "NULL");
    Lokalna(106, "5", "'K106'", 0, "'V-106'");
    // Empty and NULL GUIDs are counted together: 100 + 5 = 105.
    const std::string zbir = "Critical - Broj veresija bez GUID-a: 105, ne saljem ih.";

    // Each step runs a pass 0 and a pass -1. The count line must appear once per step, not once
    // per pass, and no line is logged per sale.
    for (int korak = 0; korak < 2; ++korak) {
        const std::size_t oznaka = okruzenje.Oznaka();
        DMslanjeVeresije->ProlazVeresije(0);
        DMslanjeVeresije->ProlazVeresije(-1);
        const auto linije = okruzenje.LinijeOd(oznaka);
        EXPECT_EQ(std::count(linije.begin(), linije.end(), zbir), 1) << "step " << korak;
        EXPECT_EQ(std::count_if(linije.begin(), linije.end(),
                                [](const std::string& l) { return l.rfind("Critical - Veresija ID=", 0) == 0; }),
                  0)
            << "step " << korak;
    }

    // ID 106 reaches the central database once, although two steps ran.
    EXPECT_EQ(CentralniRedovi("V-106").size(), 1u);
    const auto oznake = Poslato();
    ASSERT_EQ(oznake.size(), 106u);
    EXPECT_EQ(oznake.back(), "106:1");
    // The list is in ID order starting at 1, so index id - 1 belongs to that sale; all 105 keep
    // mark 0 through the four passes.
    for (int id = 1; id <= 105; ++id) EXPECT_EQ(oznake[id - 1], std::to_string(id) + ":0");
}

}  // namespace
