// The shop's status row on the replication server.
#include <algorithm>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "services/globalne_vrednosti.h"
#include "support/datamodules/moduli.h"

namespace test_moduli {
namespace {

class UpisTest : public ModuliTest {
protected:
    // Before each test, fdSinMagD is attached to the Helper's connection, as a replication run
    // does at its start; OutsideARunTheQueryHasNoConnection releases it.
    void SetUp() override {
        ModuliTest::SetUp();
        // What the replication run does at its start.
        DM_PROVERA_BAZE->fdSinMagD.Attach(
            Preuzmi(DM_PROVERA_BAZE->Helper->DajKonekciju(true)));
    }

    // One SIN_MAG row of shop 12 / database 12; postoji is false when the row does not exist. The
    // fields stay db::Value, so NULLs can be checked.
    struct Red {
        bool postoji = false;
        db::Value maxSinhro, vremeSinhro, greska, vremeGreske, imaGresku, verzija, neposlatiDani, razlika, velicina;
    };
    Red ProcitajRed() {
        // A separate connection reads the row as committed on the server, apart from the module's
        // own connection.
        const auto veza = test_support::Shop::Connect(O().Replication());
        db::Statement upit(*veza,
                           "select MAX_SINHRO, VREME_SINHRO, GRESKA, VREME_GRESKE, IMA_GRESKU, VERZIJAMP, "
                           "BROJ_NEPOSLATIH_DANA, RAZLIKA_TRANSAKCIJA, VELICINA_BAZE from SIN_MAG "
                           "where SIFRA_MAGACINA = 12 and IDBAZE = 12");
        upit.Open();
        if (upit.Eof()) return {};
        return {true,          upit.Field(0), upit.Field(1), upit.Field(2), upit.Field(3),
                upit.Field(4), upit.Field(5), upit.Field(6), upit.Field(7), upit.Field(8)};
    }
    // Counts the log entries whose text matches exactly.
    std::size_t Broj(const std::vector<test_support::LogEntry>& linije, const std::string& tekst) {
        return static_cast<std::size_t>(
            std::count_if(linije.begin(), linije.end(), [&](const test_support::LogEntry& l) { return l.text == tekst; }));
    }
};

TEST_F(UpisTest, FirstInsertThenFailureThenCleanRun) {
    // The first clean call with position 0 inserts the row: MAX_SINHRO and the error fields stay
    // NULL, VREME_SINHRO is set, and the version and unsent days come from the local database
    // (5.12 and 2).
    DM_PROVERA_BAZE->UpisiNaServer(0, "", false);
    Red red = ProcitajRed();
    ASSERT_TRUE(red.postoji);
    EXPECT_TRUE(red.maxSinhro.IsNull());
    EXPECT_TRUE(red.greska.IsNull());
    EXPECT_TRUE(red.vremeGreske.IsNull());
    EXPECT_FALSE(red.vremeSinhro.IsNull());
    EXPECT_EQ(red.imaGresku.AsInteger(), 0);
    EXPECT_EQ(red.verzija.AsString(), "5.12");
    EXPECT_EQ(red.neposlatiDani.AsInteger(), 2);
    EXPECT_GE(red.razlika.AsInteger(), 0);
    EXPECT_GE(red.velicina.AsInteger(), 0);
    EXPECT_GT(DM_PROVERA_BAZE->VremeUpisa.load().Days(), 0.0);
    EXPECT_TRUE(DM_PROVERA_BAZE->UpisUspesan);
    const db::Value cistoVreme = red.vremeSinhro;

    // An error call stores the position and the statement text and sets IMA_GRESKU to 1, but
    // leaves VREME_SINHRO at the clean run's value; UpisUspesan is false even though the row was
    // written.
    DM_PROVERA_BAZE->UpisiNaServer(7, "UPDATE TLOKACIJA SET KOLICINA = 1", true);
    red = ProcitajRed();
    EXPECT_EQ(red.maxSinhro.AsInt64(), 7);
    EXPECT_EQ(red.greska.AsString(), "UPDATE TLOKACIJA SET KOLICINA = 1");
    EXPECT_FALSE(red.vremeGreske.IsNull());
    EXPECT_EQ(red.imaGresku.AsInteger(), 1);
    EXPECT_EQ(red.vremeSinhro, cistoVreme);
    EXPECT_FALSE(DM_PROVERA_BAZE->UpisUspesan);

    // Ids are 64-bit; a position of 0 keeps the stored one.
    DM_PROVERA_BAZE->UpisiNaServer(3000000000LL, "", false);
    red = ProcitajRed();
    EXPECT_EQ(red.maxSinhro.AsInt64(), 3000000000LL);
    EXPECT_EQ(red.imaGresku.AsInteger(), 0);
    // A clean run resets IMA_GRESKU to 0 but keeps the last GRESKA text.
    EXPECT_EQ(red.greska.AsString(), "UPDATE TLOKACIJA SET KOLICINA = 1");
    EXPECT_TRUE(DM_PROVERA_BAZE->UpisUspesan);
    DM_PROVERA_BAZE->UpisiNaServer(0, "", false);
    EXPECT_EQ(ProcitajRed().maxSinhro.AsInt64(), 3000000000LL);
}

TEST_F(UpisTest, RefusedWriteIsAFailureUntilTheServerTakesItAgain) {
    // A row in ODBIJ makes the server refuse the status row.
    O().Replication().RunSql(
        "CREATE TABLE ODBIJ (X INTEGER); CREATE EXCEPTION ODBIJENO 'status odbijen'; COMMIT;"
        "SET TERM ^ ; CREATE TRIGGER SIN_MAG_ODBIJ FOR SIN_MAG BEFORE INSERT OR UPDATE AS BEGIN"
        " IF (EXISTS(SELECT 1 FROM ODBIJ)) THEN EXCEPTION ODBIJENO; END^ SET TERM ; ^ COMMIT;"
        "INSERT INTO ODBIJ VALUES (1); COMMIT;");
    const std::size_t oznaka = O().Log().Mark();

    DM_PROVERA_BAZE->UpisiNaServer(5, "", false);

    EXPECT_FALSE(ProcitajRed().postoji);
    // A refused write leaves no row, VremeUpisa at zero days and UpisUspesan false.
    EXPECT_EQ(DM_PROVERA_BAZE->VremeUpisa.load().Days(), 0.0);
    EXPECT_FALSE(DM_PROVERA_BAZE->UpisUspesan);
    const auto linije = O().Log().Entries(oznaka);
    ASSERT_GE(linije.size(), 2u);
    const std::string baza = Konekcije->sqlSinhro.Param("database");
    // The second-last line carries the context (shop, database and server database name) and ends
    // in ": "; the last line holds the server's own message.
    EXPECT_EQ(linije[linije.size() - 2].text, "TDM_PROVERA_BAZE::UpisiNaServer Greska sm=12 idbaze=12 za bazu:" +
                                                   baza + " kod upisivanja podataka UpisiNaServer : ");
    EXPECT_NE(linije.back().text.find("status odbijen"), std::string::npos) << linije.back().text;

    O().Replication().RunSql("DELETE FROM ODBIJ; COMMIT;");
    // Once ODBIJ is empty, the same call succeeds, so a refusal leaves behind no state that blocks
    // later writes.
    DM_PROVERA_BAZE->UpisiNaServer(5, "", false);
    EXPECT_EQ(ProcitajRed().maxSinhro.AsInt64(), 5);
    EXPECT_GT(DM_PROVERA_BAZE->VremeUpisa.load().Days(), 0.0);
    EXPECT_TRUE(DM_PROVERA_BAZE->UpisUspesan);
}

TEST_F(UpisTest, NoAnswerFromTheReplicationServerWritesNothing) {
    O().SetDbx("sinhro", test_support::Shop::Unreachable(O().Replication()));
    // The current attachment is ended and reconnection points at an unreachable server, so the
    // connection is lost for good; exactly one "Nema konekcije" line is expected.
    test_support::Shop::EndAttachment(O().Replication(), Konekcije->sqlSinhro.Connection().AttachmentId());
    const std::size_t oznaka = O().Log().Mark();

    DM_PROVERA_BAZE->UpisiNaServer(5, "", false);

    EXPECT_EQ(Broj(O().Log().Entries(oznaka), "UpisiNaServer3::Nema konekcije sa serverom!!!"), 1u);
    EXPECT_FALSE(ProcitajRed().postoji);
    EXPECT_FALSE(DM_PROVERA_BAZE->UpisUspesan);
}

TEST_F(UpisTest, ShopWithoutWarehouseCodeWritesNothing) {
    // Both 0 and -1 count as having no warehouse code. The only line logged is the connection
    // check's start line, with no error and no write.
    for (const int magacin : {0, -1}) {
        SIFRA_MAGACINA = magacin;
        const std::size_t oznaka = O().Log().Mark();
        DM_PROVERA_BAZE->UpisiNaServer(5, "", false);
        EXPECT_EQ(O().Log().Texts(oznaka),
                  std::vector<std::string>{"TKonekcije::ProveriKonekcijuSinhro7 Start prover konekcije"});
    }
    EXPECT_FALSE(ProcitajRed().postoji);
    EXPECT_EQ(DM_PROVERA_BAZE->VremeUpisa.load().Days(), 0.0);
}

TEST_F(UpisTest, OutsideARunTheQueryHasNoConnection) {
    // Release detaches the query as if outside a run; the write then fails with "no connection",
    // logged within the usual context line.
    DM_PROVERA_BAZE->fdSinMagD.Release();
    const std::size_t oznaka = O().Log().Mark();

    DM_PROVERA_BAZE->UpisiNaServer(5, "", false);

    const auto linije = O().Log().Entries(oznaka);
    ASSERT_FALSE(linije.empty());
    EXPECT_EQ(linije.back().text, "Sinhro_SinLog  TDM_PROVERA_BAZE::UpisiNaServer Greska sm=12 idbaze=12 za bazu:" +
                                       Konekcije->sqlSinhro.Param("database") +
                                       " kod upisivanja podataka UpisiNaServer :  Greska:fdSinMagD: no connection");
    // A second Release throws, so UpisiNaServer did not attach the query again.
    EXPECT_THROW(DM_PROVERA_BAZE->fdSinMagD.Release(), platform::DatabaseError);
}

}  // namespace
}  // namespace test_moduli
