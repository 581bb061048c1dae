// The connections module: creation, the probes and checks, the reconnect after the
// server dropped an attachment, and the central server's descriptor.

#include "datamodules/konekcije/konekcije.h"
#include "db/statement.h"
#include "platform/exception.h"
#include "platform/executable.h"
#include "support/datamodules/moduli.h"

namespace test_moduli {
namespace {

using KonekcijeTest = ModuliTest;

// Uses the module's own counting statement with "prog" set to this executable's path. It closes
// the statement before setting the parameter and again after reading the first field, leaving it
// closed.
std::int64_t LokalniAttachmenti() {
    db::Statement& brojanje = Konekcije->sdsIzbrojAttachmente;
    brojanje.Close();
    brojanje.ParamByName("prog").SetAsString(platform::ExecutablePath());
    brojanje.Open();
    const std::int64_t broj = brojanje.Field(0).AsInt64();
    brojanje.Close();
    return broj;
}

// For example, PocinjeSa("abc", "ab") is true and PocinjeSa("xab", "ab") is false.
bool PocinjeSa(const std::string& tekst, const std::string& pocetak) { return tekst.rfind(pocetak, 0) == 0; }

// A private instance adds two local attachments and one central attachment, and logs one debug
// line, the sqlSinhro connect. Leaving the scope brings both counts back without logging another
// line.
TEST_F(KonekcijeTest, PrivateInstanceOpensItsOwnAttachmentsAndClosesThemSilently) {
    O().DebugMarker(true);
    const std::int64_t lokalniPre = LokalniAttachmenti();
    const std::int64_t centralniPre = NaseKonekcije(Konekcije->SC.Connection());
    const std::size_t oznaka = O().Log().Mark();
    {
        TKonekcije privatna(VlasnikModula::Kreator);
        EXPECT_EQ(LokalniAttachmenti(), lokalniPre + 2);  // its SCL and LC
        EXPECT_EQ(NaseKonekcije(Konekcije->SC.Connection()), centralniPre + 1);
        const auto linije = O().Log().Entries(oznaka);
        ASSERT_EQ(linije.size(), 1u);
        EXPECT_TRUE(PocinjeSa(linije[0].text, "Konektujem sqlsinhro sqlSinhroBeforeConnect "));
        // The global instance's connections are untouched.
        EXPECT_TRUE(Konekcije->LC.Connected());
    }
    EXPECT_EQ(LokalniAttachmenti(), lokalniPre);
    EXPECT_EQ(NaseKonekcije(Konekcije->SC.Connection()), centralniPre);
    EXPECT_EQ(O().Log().Entries(oznaka).size(), 1u) << "destruction writes no Diskonektujem line";
}

// The local count stays the same, which shows that the throw from the replication connect comes
// before SCL and LC are opened.
TEST_F(KonekcijeTest, UnreachableReplicationDatabaseStopsCreationBeforeTheOthersOpen) {
    const std::int64_t lokalniPre = LokalniAttachmenti();
    O().SetDbx("sinhro", test_support::Shop::Unreachable(O().Replication()));
    EXPECT_THROW(TKonekcije privatna(VlasnikModula::Kreator), platform::DatabaseError);
    EXPECT_EQ(LokalniAttachmenti(), lokalniPre);
}

// With every connection answering, both checks return true and keep their attachment ids. The only
// line logged is the Sinhro check's start line.
TEST_F(KonekcijeTest, AnsweringConnectionIsCheckedWithoutReconnecting) {
    const std::int64_t sinhroId = Konekcije->sqlSinhro.Connection().AttachmentId();
    const std::int64_t centralniId = Konekcije->SC.Connection().AttachmentId();
    const std::size_t oznaka = O().Log().Mark();

    EXPECT_TRUE(Konekcije->ProveriKonekcijuSinhro());
    EXPECT_TRUE(Konekcije->ProveriKonekcijuSC());

    EXPECT_EQ(O().Log().Texts(oznaka),
              std::vector<std::string>{"TKonekcije::ProveriKonekcijuSinhro7 Start prover konekcije"});
    EXPECT_EQ(Konekcije->sqlSinhro.Connection().AttachmentId(), sinhroId);
    EXPECT_EQ(Konekcije->SC.Connection().AttachmentId(), centralniId);
}

// Even with TBLHOST empty, the replication probe returns a time with a positive day count and a
// null pib field.
TEST_F(KonekcijeTest, ProbeWithEmptyHostTableStillAnswers) {
    O().Replication().RunSql("DELETE FROM TBLHOST; COMMIT;");
    platform::DateTime vreme;
    EXPECT_TRUE(Konekcije->CitajVremeSinhro(vreme));
    EXPECT_GT(vreme.Days(), 0.0);
    EXPECT_TRUE(Konekcije->cdsVremeSinhro.FieldByName("pib").IsNull());
}

// One row per checked connection: a way to reach the global connection, the Shop accessor for its
// fixture database, its dbx entry, the check to call, the expected connect and disconnect line
// prefixes, and the prefix of its error line.
struct Provera {
    const char* naziv;
    IniConnection& (*konekcija)();
    const test_support::FixtureDatabase& (test_support::Shop::*baza)() const;
    const char* entry;
    bool (TKonekcije::*provera)();
    std::vector<std::string> debugLinije;  // the beginnings, in order
    const char* greska;                    // the line when the server is down
};

// Recovering SC logs only its disconnect line, while recovering sqlSinhro logs a disconnect line
// followed by a connect line.
const Provera kProvere[] = {
    {"SC", []() -> IniConnection& { return Konekcije->SC; }, &test_support::Shop::Central, "bat_2006",
     &TKonekcije::ProveriKonekcijuSC, {"Diskonektujem SC "},
     "TKonekcije::ProveriKonekcijuSinhro1 Nema sinhro konekciju greska:"},
    {"sqlSinhro", []() -> IniConnection& { return Konekcije->sqlSinhro; }, &test_support::Shop::Replication, "sinhro",
     &TKonekcije::ProveriKonekcijuSinhro,
     {"Diskonektujem sqlSinhro sqlSinhroBeforeDisconnect ", "Konektujem sqlsinhro sqlSinhroBeforeConnect "},
     "TKonekcije::ProveriKonekcijuSinhro4 Nema sinhro konekciju greska:"},
};

// For each row, the attachment is ended from outside. The check must answer true with a new
// attachment id, and the connect and disconnect lines it logged must match the expected prefixes
// in count and order.
TEST_F(KonekcijeTest, CheckReconnectsAfterTheServerDroppedTheAttachment) {
    O().DebugMarker(true);
    for (const Provera& p : kProvere) {
        SCOPED_TRACE(p.naziv);
        IniConnection& konekcija = p.konekcija();
        const std::int64_t staraId = konekcija.Connection().AttachmentId();
        test_support::Shop::EndAttachment((O().*p.baza)(), staraId);
        const std::size_t oznaka = O().Log().Mark();

        EXPECT_TRUE(((*Konekcije).*p.provera)());

        EXPECT_NE(konekcija.Connection().AttachmentId(), staraId);
        std::vector<std::string> debug;
        for (const auto& linija : O().Log().Entries(oznaka))
            if (linija.text.find("konektujem") != std::string::npos ||
                linija.text.find("Konektujem") != std::string::npos || PocinjeSa(linija.text, "Diskonektujem"))
                debug.push_back(linija.text);
        ASSERT_EQ(debug.size(), p.debugLinije.size());
        for (std::size_t i = 0; i < debug.size(); ++i) EXPECT_TRUE(PocinjeSa(debug[i], p.debugLinije[i])) << debug[i];
    }
}

// The entry is made unreachable and the live attachment is ended, so the reconnect cannot succeed.
// The check answers false, and its last line is Critical.
TEST_F(KonekcijeTest, CheckWhileTheServerIsDownLogsTheErrorAndAnswersFalse) {
    for (const Provera& p : kProvere) {
        SCOPED_TRACE(p.naziv);
        IniConnection& konekcija = p.konekcija();
        O().SetDbx(p.entry, test_support::Shop::Unreachable((O().*p.baza)()));
        test_support::Shop::EndAttachment((O().*p.baza)(), konekcija.Connection().AttachmentId());
        const std::size_t oznaka = O().Log().Mark();

        EXPECT_FALSE(((*Konekcije).*p.provera)());

        const auto linije = O().Log().Entries(oznaka);
        ASSERT_FALSE(linije.empty());
        const std::string& poslednja = linije.back().text;
        EXPECT_EQ(linije.back().level, "Critical");
        ASSERT_TRUE(PocinjeSa(poslednja, p.greska)) << poslednja;
        // The server's message follows the colon directly.
        ASSERT_GT(poslednja.size(), std::string(p.greska).size());
        // The character at the prefix's length is the first one after the colon, and it must
        // belong to the server's message, not be a space.
        EXPECT_NE(poslednja[std::string(p.greska).size()], ' ');
    }
}

TEST_F(KonekcijeTest, ChangedCentralEntryServesTheNextConnectButNotThePortTest) {
    const TFBBaza procitana = Konekcije->Daljinska();
    EXPECT_EQ(procitana.DajKonekcioniString(), "localhost/3050:" + O().Central().Folder() + "//" +
                                                   O().Central().FileName());
    O().SetDbx("bat_2006", test_support::Shop::Reachable(O().Replication()));
    test_support::Shop::EndAttachment(O().Central(), Konekcije->SC.Connection().AttachmentId());

    EXPECT_TRUE(Konekcije->ProveriKonekcijuSC());

    EXPECT_EQ(Konekcije->SC.Param("DATABASE"), test_support::Shop::Reachable(O().Replication()));
    db::Statement baza(Konekcije->SC.Connection(), "select mon$database_name from mon$database");
    baza.Open();
    EXPECT_EQ(baza.Field(0).AsString(), O().Replication().Path());
    EXPECT_EQ(Konekcije->Daljinska().DajKonekcioniString(), procitana.DajKonekcioniString());
    EXPECT_TRUE(Konekcije->ProveriPortServera());
}

}  // namespace
}  // namespace test_moduli
