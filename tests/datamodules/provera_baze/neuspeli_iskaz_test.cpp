// A replayed statement that fails: the statements before it stay applied once, the
// position stays before it, the failure reaches the status row and the local copy, the
// missing column is added, and the next run goes on from the failed statement. A
// position update that fails takes its statement back with it. A statement that
// would create a database is a failed statement too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "datamodules/provera_baze/dm_provera_baze.h"
#include "db/connection.h"
#include "db/statement.h"
#include "support/datamodules/sinhro_okruzenje.h"
#include "support/datamodules/sinhro_pomocnici.h"
#include "support/datamodules/zapis_napretka.h"
#include "support/fixture_connection.h"

namespace sinhro_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

class NeuspeliIskazTest : public ::testing::Test {
protected:
    std::string StanjeMagacina(const std::string& kolona) {
        // Reads one column of shop 12's SIN_MAG status row on the server, as text.
        return o.Vrednost(o.VezaSinhro(), "select " + kolona + " from SIN_MAG where SIFRA_MAGACINA = 12 and IDBAZE = 12");
    }
    std::vector<std::string> Kopije() {
        // Lists each local copy as ID_KLIJENTA|URADJENO|TABELA|SQL|state. The state is prazno only
        // when USER, TS, TID, ADRESA and PROCES are all null.
        return o.Kolona(o.VezaLokalna(),
                        "SELECT ID_KLIJENTA || '|' || URADJENO || '|' || TABELA || '|' || SQL || '|' || "
                        "TRIM(CASE WHEN \"USER\" IS NULL AND TS IS NULL AND TID IS NULL AND ADRESA IS NULL AND PROCES IS NULL "
                        "THEN 'prazno' ELSE 'popunjeno' END) FROM SIN_LOG ORDER BY ID");
    }

    SinhroOkruzenje o;
};

TEST_F(NeuspeliIskazTest, MissingColumnIsAddedAndTheNextRunGoesOn) {
    NapraviBrojac(o, 4);
    // The server's BROJAC carries NAPOMENA. Statement id 4 uses that column and fails locally, and
    // the run then adds the column there, as the log line below shows.
    o.Izvrsi(o.VezaSinhro(),
             "CREATE TABLE BROJAC (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER NOT NULL, NAPOMENA VARCHAR(20))");
    const std::string neuspeli = "UPDATE BROJAC SET N = N + 1, NAPOMENA = 'treci' WHERE ID = 3";
    o.DodajULog({{2, "UPDATE BROJAC SET N = N + 1 WHERE ID = 1", "BROJAC"},
                 {3, "UPDATE BROJAC SET N = N + 1 WHERE ID = 2", "BROJAC"},
                 {4, neuspeli, "BROJAC"},
                 {5, "UPDATE BROJAC SET N = N + 1 WHERE ID = 4", "BROJAC"}});
    o.NapraviModule();

    {
        GlavnaNit glavna;
        ZapisNapretka bar;
        EXPECT_FALSE(DM_PROVERA_BAZE->NovaSinhro(&bar));
        // The progress values are checked only after Isprazni has run the work queued for the main
        // thread.
        glavna.Isprazni();
        EXPECT_EQ(bar.najvisa, 2);
        EXPECT_EQ(bar.pozicija, 0);
    }
    EXPECT_THAT(Brojaci(o), ElementsAre("1", "1", "0", "0"));
    // The position stands at id 3, the last statement applied, so the next run starts again at the
    // failed id 4.
    EXPECT_EQ(o.IdRead(), 3);
    EXPECT_THAT(o.shop.Log().Containing("TDM_PROVERA_BAZE::NovaSinhro1 "), SizeIs(1));
    EXPECT_THAT(o.shop.Log().Containing("Sinhro_SinLog  Ubaceno polje NAPOMENA u tabelu BROJAC"), SizeIs(1));
    // One copy of the failed statement, under ID_KLIJENTA 4, with URADJENO -1 and the five detail
    // columns null.
    EXPECT_THAT(Kopije(), ElementsAre("4|-1|BROJAC|" + neuspeli + "|prazno"));
    EXPECT_EQ(StanjeMagacina("IMA_GRESKU"), "1");
    EXPECT_EQ(StanjeMagacina("GRESKA"), neuspeli);
    // MAX_SINHRO holds the failed statement's id, and VREME_SINHRO stays null after a failed run.
    EXPECT_EQ(StanjeMagacina("MAX_SINHRO"), "4");
    EXPECT_EQ(StanjeMagacina("VREME_SINHRO"), "<null>");
    EXPECT_FALSE(DM_PROVERA_BAZE->UpisUspesan);

    // With NAPOMENA now present locally, the run applies 4 and 5 and succeeds.
    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_THAT(Brojaci(o), ElementsAre("1", "1", "1", "1"));
    EXPECT_EQ(o.Vrednost(o.VezaLokalna(), "SELECT NAPOMENA FROM BROJAC WHERE ID = 3"), "treci");
    EXPECT_EQ(o.IdRead(), 5);
    EXPECT_EQ(StanjeMagacina("IMA_GRESKU"), "0");
    // IMA_GRESKU is cleared, but GRESKA keeps the last failure's text.
    EXPECT_EQ(StanjeMagacina("GRESKA"), neuspeli);
    EXPECT_EQ(StanjeMagacina("MAX_SINHRO"), "5");
    // A successful run adds no copy, so only the first run's copy is left.
    EXPECT_THAT(Kopije(), SizeIs(1));
    EXPECT_TRUE(DM_PROVERA_BAZE->UpisUspesan);
}

TEST_F(NeuspeliIskazTest, StatementThatAlwaysFailsHoldsThePositionAndAddsACopyEachRun) {
    NapraviBrojac(o, 2);
    o.DodajULog({{2, "UPDATE BROJAC SET N = N + 1 WHERE ID = 1", "BROJAC"},
                 {3, "UPDATE BROJAC SET N = WHERE ID = 2", "BROJAC"}});
    o.NapraviModule();

    EXPECT_FALSE(DM_PROVERA_BAZE->NovaSinhro(nullptr));
    EXPECT_FALSE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_THAT(Brojaci(o), ElementsAre("1", "0"));
    EXPECT_EQ(o.IdRead(), 2);
    EXPECT_THAT(Kopije(), SizeIs(2));
    // Each run adds its own copy of id 3, each under a distinct local ID.
    EXPECT_EQ(o.Vrednost(o.VezaLokalna(), "SELECT COUNT(DISTINCT ID) FROM SIN_LOG WHERE ID_KLIJENTA = 3"), "2");
}

TEST_F(NeuspeliIskazTest, FailedPositionUpdateTakesItsStatementBack) {
    NapraviBrojac(o, 3);
    o.DodajULog(Uvecanja(2, 3));
    // Every position update from 3 on fails while ZABRANA holds a row.
    o.Izvrsi(o.VezaLokalna(), "CREATE TABLE ZABRANA (X INTEGER)");
    o.Izvrsi(o.VezaLokalna(), "INSERT INTO ZABRANA (X) VALUES (1)");
    o.Izvrsi(o.VezaLokalna(), "CREATE EXCEPTION POZICIJA_ODBIJENA 'pozicija odbijena'");
    o.Izvrsi(o.VezaLokalna(),
             "CREATE TRIGGER SIN_TBL_ZABRANA FOR SIN_TBL BEFORE UPDATE AS BEGIN "
             "IF (NEW.ID_READ >= 3 AND EXISTS (SELECT 1 FROM ZABRANA)) THEN EXCEPTION POZICIJA_ODBIJENA; END");
    o.NapraviModule();

    EXPECT_FALSE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_THAT(Brojaci(o), ElementsAre("1", "0", "0"));
    EXPECT_EQ(o.IdRead(), 2);
    EXPECT_THAT(o.shop.Log().Containing("pozicija odbijena"), SizeIs(1));

    o.Izvrsi(o.VezaLokalna(), "DELETE FROM ZABRANA");
    // Once ZABRANA is empty, the run applies the held-back statements and the position reaches 4.
    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_THAT(Brojaci(o), ElementsAre("1", "1", "1"));
    EXPECT_EQ(o.IdRead(), 4);
}

TEST_F(NeuspeliIskazTest, StatementRefusedOnlyAtCommitIsFoundAndTheOnesBeforeItStay) {
    NapraviBrojac(o, 3);
    // A unique index over duplicate values is built, and refused, when it commits.
    const std::string indeks = "CREATE UNIQUE INDEX BROJAC_N ON BROJAC (N)";
    o.DodajULog({{2, "UPDATE BROJAC SET N = N + 1 WHERE ID = 1", "BROJAC"},
                 {3, "UPDATE BROJAC SET N = N + 1 WHERE ID = 2", "BROJAC"},
                 {4, indeks, "BROJAC"},
                 {5, "UPDATE BROJAC SET N = N + 1 WHERE ID = 3", "BROJAC"}});
    o.NapraviModule();

    EXPECT_FALSE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_THAT(Brojaci(o), ElementsAre("1", "1", "0"));
    // The index statement is refused only when it commits, yet the two updates before it stay
    // applied and the position stays at 3.
    EXPECT_EQ(o.IdRead(), 3);
    EXPECT_THAT(Kopije(), ElementsAre("4|-1|BROJAC|" + indeks + "|prazno"));
    EXPECT_EQ(StanjeMagacina("GRESKA"), indeks);
    // The refused index was not left behind in the local database.
    EXPECT_EQ(o.Vrednost(o.VezaLokalna(), "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'BROJAC_N'"), "0");
}

TEST_F(NeuspeliIskazTest, CreatingADatabaseIsAFailedStatementNotASilentSuccess) {
    NapraviBrojac(o, 1);
    const std::string nova = o.shop.Local().Folder() + "/iz_loga.fdb";
    const std::vector<std::string> iskazi = {"CREATE DATABASE '" + nova + "'",
                                             "/* kasa */ create schema '" + nova + "' page_size 8192"};
    o.DodajULog({{2, "UPDATE BROJAC SET N = N + 1 WHERE ID = 1", "BROJAC"}, {3, iskazi[0], "BROJAC"}});
    o.NapraviModule();

    // Each run stops at it; the second finds the server's text changed to the other spelling.
    for (const std::string& iskaz : iskazi) {
        SCOPED_TRACE(iskaz);
        // The server's text for id 3 is rewritten before each run. The first pass writes the same
        // text the log already holds.
        db::Statement izmena(o.VezaSinhro(), "UPDATE SIN_LOG SET SQL = :SQL WHERE ID = 3");
        izmena.ParamByName("SQL").SetAsString(iskaz);
        izmena.Execute();
        EXPECT_FALSE(DM_PROVERA_BAZE->NovaSinhro(nullptr));
        EXPECT_EQ(o.IdRead(), 2);
        EXPECT_EQ(StanjeMagacina("IMA_GRESKU"), "1");
        EXPECT_EQ(StanjeMagacina("GRESKA"), iskaz);
    }
    // Two copies, one for each spelling, both under ID_KLIJENTA 3.
    EXPECT_THAT(Kopije(), ElementsAre("3|-1|BROJAC|" + iskazi[0] + "|prazno", "3|-1|BROJAC|" + iskazi[1] + "|prazno"));
    // Statement id 2 stays applied exactly once across both runs.
    EXPECT_THAT(Brojaci(o), ElementsAre("1"));
}

TEST_F(NeuspeliIskazTest, TextsOfAnyLengthAreReplayedAndCopiedWhole) {
    NapraviBrojac(o, 3);
    // A leading comment makes a statement exactly as long as wanted.
    const auto duzine = [](std::size_t duzina, const std::string& iskaz) {
        return "/*" + std::string(duzina - iskaz.size() - 4, 'x') + "*/" + iskaz;
    };
    const std::string neuspeli = duzine(9000, "UPDATE BROJAC SET N = WHERE ID = 3");
    // Lengths of 8000, 8001 and 9000 characters, so the failed text and its copy must survive in
    // full at each length.
    o.DodajULog({{2, duzine(8000, "UPDATE BROJAC SET N = N + 1 WHERE ID = 1"), "BROJAC"},
                 {3, duzine(8001, "UPDATE BROJAC SET N = N + 1 WHERE ID = 2"), "BROJAC"},
                 {4, neuspeli, "BROJAC"}});
    o.NapraviModule();

    EXPECT_FALSE(DM_PROVERA_BAZE->NovaSinhro(nullptr));

    EXPECT_THAT(Brojaci(o), ElementsAre("1", "1", "0"));
    EXPECT_EQ(o.IdRead(), 3);
    EXPECT_THAT(Kopije(), ElementsAre("4|-1|BROJAC|" + neuspeli + "|prazno"));
    EXPECT_EQ(StanjeMagacina("GRESKA"), neuspeli);
}

TEST_F(NeuspeliIskazTest, LostLocalConnectionNamesTheConnectionAndTheRunningStatementNotAnInnocentOne) {
    NapraviBrojac(o, 5);
    o.DodajULog(Uvecanja(2, 5));
    o.NapraviModule();
    // Row 3 is held, so the replay's third statement (id 4) gives way, the two before it
    // are committed, and it waits alone until the server ends the replay's local
    // attachment.
    db::Connection drzac(test_support::ConnectionParamsFor(o.shop.Local()));
    drzac.StartTransaction();
    // drzac's open transaction holds row 3 locked, so the replay's update of it waits.
    o.Izvrsi(drzac, "UPDATE BROJAC SET N = N WHERE ID = 3");
    std::thread prekid([&] {
        db::Connection nadzor(test_support::ConnectionParamsFor(o.shop.Local()));
        // MON$STATE = 1 marks an active statement. The query gives the attachment running the
        // blocked update, or null until that update starts.
        const std::string ceka =
            "SELECT MIN(MON$ATTACHMENT_ID) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
            "MON$SQL_TEXT STARTING WITH 'UPDATE BROJAC SET N = N + 1 WHERE ID = 3'";
        // If no such statement shows up within 25 seconds, nothing is deleted.
        const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(25);
        std::string attachment;
        while ((attachment = o.Vrednost(nadzor, ceka)) == "<null>" && std::chrono::steady_clock::now() < rok)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (attachment != "<null>")
            o.Izvrsi(nadzor, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + attachment);
    });

    const bool rezultat = DM_PROVERA_BAZE->NovaSinhro(nullptr);
    // The watcher thread is joined before the checks. The rollback then releases row 3 for the
    // next run.
    prekid.join();
    drzac.Rollback();

    EXPECT_FALSE(rezultat);
    // Statements 2 and 3 were committed before the break, so the position stays at 3.
    EXPECT_EQ(o.IdRead(), 3);
    EXPECT_EQ(StanjeMagacina("IMA_GRESKU"), "1");
    const std::string greska = StanjeMagacina("GRESKA");
    // The error must name id 4 and must not carry the text of an earlier statement that succeeded.
    EXPECT_THAT(greska, Not(HasSubstr("WHERE ID = 1")));
    EXPECT_THAT(greska, HasSubstr("Greska u vezi sa lokalnom bazom kod iskaza id=4: "));
    // When the connection is lost, MAX_SINHRO stays null and no local copy is written, unlike a
    // statement that fails.
    EXPECT_EQ(StanjeMagacina("MAX_SINHRO"), "<null>");
    EXPECT_THAT(Kopije(), IsEmpty());

    // The next run attaches anew and applies every statement once.
    EXPECT_TRUE(DM_PROVERA_BAZE->NovaSinhro(nullptr));
    EXPECT_THAT(Brojaci(o), ElementsAre("1", "1", "1", "1", "1"));
    // The next run applies 4, 5 and 6, so the position reaches 6.
    EXPECT_EQ(o.IdRead(), 6);
    EXPECT_EQ(StanjeMagacina("IMA_GRESKU"), "0");
}

}  // namespace
}  // namespace sinhro_test
