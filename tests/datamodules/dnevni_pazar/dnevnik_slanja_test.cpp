// The daily takings module: receipts not yet fiscalised, and the sending-log row that a
// batch opens and closes.
#include <string>
#include <vector>

#include "datamodules/dnevni_pazar/dnevni_pazar.h"
#include "support/datamodules/prodaja.h"
#include "platform/date_time.h"

namespace test_moduli {
namespace {

using DnevnikSlanjaTest = ProdajaTest;

// The date dana whole days before today.
platform::DateTime PreDana(int dana) { return platform::DateTime(platform::DateTime::Today().Days() - dana); }

TEST_F(DnevnikSlanjaTest, PaidFiscalReceiptsWithoutAnInvoiceNumberAreCounted) {
    // Receipts 101 and 102 are the warehouse-12 receipts five days back that still count. The
    // others are, in order, fiscalised, unpaid, of another document, in warehouse 13, and a day
    // earlier.
    DodajRacune({
        {.idz = 101, .datum = "CURRENT_DATE - 5", .faktura = ""},               // no invoice row
        {.idz = 102, .datum = "CURRENT_DATE - 5", .faktura = "NULL"},           // a row without a number
        {.idz = 103, .datum = "CURRENT_DATE - 5"},                             // fiscalised
        {.idz = 104, .datum = "CURRENT_DATE - 5", .placeno = "'N'", .faktura = ""},
        {.idz = 105, .datum = "CURRENT_DATE - 5", .dokument = 7011, .faktura = ""},  // not a fiscal document
        {.idz = 106, .datum = "CURRENT_DATE - 5", .magacin = 13, .faktura = ""},
        {.idz = 107, .datum = "CURRENT_DATE - 6", .faktura = ""},
    });
    const struct {
        int magacin;
        int dana;
        int broj;
    } slucajevi[] = {{12, 5, 2}, {13, 5, 1}, {-1, 5, 3}, {12, 6, 1}, {12, 4, 0}};
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(std::to_string(s.magacin) + " " + std::to_string(s.dana));
        EXPECT_EQ(DM_dnevni_pazarAPI->BrojNefiskalizovanih(s.magacin, PreDana(s.dana)), s.broj);
    }
}

TEST_F(DnevnikSlanjaTest, OpeningWritesTheBatchRowAndClosingStampsItsEnd) {
    TDM_dnevni_pazarAPI dnevnik(VlasnikModula::Kreator);
    const std::string guid = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    // The first opening in an empty log table gets key 1.
    const int id = dnevnik.OtvoriDnevnikSlanja(12, PreDana(1), guid, "B0000000-0000-0000-0000-00000000000B");
    EXPECT_EQ(id, 1);
    const std::string red =
        "SELECT ID || '|' || DATUM || '|' || SIFRA_MAGACINA || '|' || GRESKA || '|' || SIFRA_RADNIKA || '|' || "
        "IZNOS || '|' || GUID_SLANJA || '|' || GUID_PROIZVODNJA || '|' || PSLANJE_GUID || '|' || "
        "COALESCE(VREME_ZAVRSETKA, '-') || '|' || IIF(VREME_POCETKA > CURRENT_TIMESTAMP - 1, 'sada', 'ranije') "
        "FROM FISKALNA_DNEVNIK_SLANJA";
    const std::string juce = Vrednost("SELECT CURRENT_DATE - 1 FROM RDB$DATABASE");
    // The row holds yesterday, warehouse 12, GRESKA 2, worker 1 and 1660.50, the amount of the
    // fixture's receipts carrying this batch GUID. It also holds both GUIDs and the installation's
    // GUID, with no end time and a start time of now.
    EXPECT_EQ(Kolona(red), std::vector<std::string>{"1|" + juce + "|12|2|1|1660.50|" + guid +
                                                   "|B0000000-0000-0000-0000-00000000000B|" + GuidInstalacije() +
                                                   "|-|sada"});

    // GRESKA is changed by hand so the close can be seen to write it: afterwards it reads 2 again,
    // together with an end time.
    Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET GRESKA = 152;");
    const std::size_t oznaka = O().Log().Mark();
    DM_dnevni_pazarAPI->ZatvoriDnevnikSlanja(id);
    // Closing a key that has no row changes nothing and leaves no log line.
    DM_dnevni_pazarAPI->ZatvoriDnevnikSlanja(99);  // no such row: nothing written
    EXPECT_EQ(Kolona("SELECT GRESKA || ' ' || IIF(VREME_ZAVRSETKA >= VREME_POCETKA, 'zatvoren', 'otvoren') "
                     "FROM FISKALNA_DNEVNIK_SLANJA"),
              std::vector<std::string>{"2 zatvoren"});
    EXPECT_TRUE(LogOd(oznaka).empty());

    // A batch GUID that no receipt carries has the amount 0; every opening is a new row.
    EXPECT_EQ(dnevnik.OtvoriDnevnikSlanja(12, PreDana(1), "NEMA", ""), 2);
    EXPECT_EQ(Vrednost("SELECT IZNOS FROM FISKALNA_DNEVNIK_SLANJA WHERE ID = 2"), "0.00");
}

TEST_F(DnevnikSlanjaTest, ARowThatIsNotWrittenGivesNoKeyAndEveryFailureIsLogged) {
    TDM_dnevni_pazarAPI dnevnik(VlasnikModula::Kreator);
    const struct {
        const char* naziv;
        // A GUID too long for the column makes the database refuse the insert. The opening then
        // returns -1, logs one line, and leaves no row.
        std::string guid;            // too long for the column: the database refuses the row
        std::string kvar;            // SQL that breaks the opening; "" none
        const char* pocetak;         // of the one log line
    } slucajevi[] = {
        {"refused row", std::string(40, 'X'), "", "Neuspeh pri slanju KolviraF: "},
        {"no log table", "G", "DROP TABLE FISKALNA_DNEVNIK_SLANJA;", "Neuspeh pri slanju KolviraF: "},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.naziv);
        if (!s.kvar.empty()) Lokalno(s.kvar);
        const std::size_t oznaka = O().Log().Mark();
        EXPECT_EQ(dnevnik.OtvoriDnevnikSlanja(12, PreDana(1), s.guid, ""), -1);
        const auto linije = LogOd(oznaka);
        ASSERT_EQ(linije.size(), 1u);
        EXPECT_EQ(linije[0].rfind(s.pocetak, 0), 0u) << linije[0];
        // The row count is only checked where the log table still exists.
        if (s.kvar.empty()) {
            EXPECT_EQ(Vrednost("SELECT COUNT(*) FROM FISKALNA_DNEVNIK_SLANJA"), "0");
        }
    }
    // The table is still dropped from the last case, so the close fails and logs one Critical
    // line.
    const std::size_t oznaka = O().Log().Mark();
    DM_dnevni_pazarAPI->ZatvoriDnevnikSlanja(1);
    const auto linije = O().Log().Entries(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].level, "Critical");
    EXPECT_EQ(linije[0].text.rfind("TDM_dnevni_pazarAPI::ZatvoriDnevnikSlanja greska: ", 0), 0u) << linije[0].text;
}

}  // namespace
}  // namespace test_moduli
