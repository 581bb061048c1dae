// The row buffers: the keys and links of new rows, and an item's movement spread over
// the article's stock batches, earliest expiry first.
#include <string>
#include <vector>

#include "datamodules/daljinska/daljinska.h"
#include "datamodules/data_module1/data_module1.h"
#include "support/datamodules/moduli.h"
#include "datamodules/prazan_skup.h"

namespace test_moduli {
namespace {

using SarzeTest = ModuliTest;

// The rows appended since `od`, each as "izlaz_kol ulaz_kol kol serial expiry".
std::vector<std::string> Redovi(db::DataSet& sarze, int od) {
    std::vector<std::string> redovi;
    int broj = 0;
    // Walks the whole dataset from its first row and skips the first od rows by counting, so it
    // relies on appended rows staying after the earlier ones; with od = 3 and five rows, only the
    // fourth and fifth become text.
    for (sarze.First(); !sarze.Eof(); sarze.Next()) {
        if (broj++ < od) continue;
        // A null field reads as "-", which is how the expected rows mark a batch that has no
        // serial or no expiry date.
        const auto tekst = [&](const char* polje) {
            const db::Field f = sarze.FieldByName(polje);
            return f.IsNull() ? std::string("-") : f.AsString();
        };
        redovi.push_back(tekst("izlaz_kol") + " " + tekst("ulaz_kol") + " " + tekst("kol") + " " +
                         tekst("broj_serije") + " " + tekst("rok_vazenja"));
    }
    return redovi;
}

TEST_F(SarzeTest, AMovementTakesTheBatchesInTheirOrderUntilItIsCovered) {
    // Article 201 has two batches in warehouse 12 with the same expiry: A has the earlier date and
    // is expected first. A third batch sits in warehouse 13 and no case takes it. A fourth has
    // quantity 0 and no case takes it either. For 204, a dated batch is paired with one that has
    // no expiry, and the case expects the one without expiry first.
    O().Local().RunSql(R"(
        INSERT INTO TLOKACIJA_SARZA (ID, KOL, DATUM, SIFRA_ROBE, SIFRA_MAGACINA, BROJ_SERIJE, ROK_VAZENJA)
          VALUES (21, 4, '2025-01-02', 201, 12, 'B', '2025-05-01');
        INSERT INTO TLOKACIJA_SARZA (ID, KOL, DATUM, SIFRA_ROBE, SIFRA_MAGACINA, BROJ_SERIJE, ROK_VAZENJA)
          VALUES (22, 3, '2025-01-01', 201, 12, 'A', '2025-05-01');
        INSERT INTO TLOKACIJA_SARZA (ID, KOL, DATUM, SIFRA_ROBE, SIFRA_MAGACINA, BROJ_SERIJE, ROK_VAZENJA)
          VALUES (23, 9, '2025-01-01', 201, 13, 'DRUGI', '2025-01-01');
        INSERT INTO TLOKACIJA_SARZA (ID, KOL, DATUM, SIFRA_ROBE, SIFRA_MAGACINA, BROJ_SERIJE)
          VALUES (24, 0, '2025-01-01', 201, 12, 'PRAZNA');
        INSERT INTO TLOKACIJA_SARZA (ID, KOL, DATUM, SIFRA_ROBE, SIFRA_MAGACINA) VALUES (31, 0.0005, '2025-01-01', 202, 12);
        INSERT INTO TLOKACIJA_SARZA (ID, KOL, DATUM, SIFRA_ROBE, SIFRA_MAGACINA) VALUES (32, 5, '2025-01-05', 202, 12);
        INSERT INTO TLOKACIJA_SARZA (ID, KOL, DATUM, SIFRA_ROBE, SIFRA_MAGACINA, ROK_VAZENJA)
          VALUES (41, 2, '2025-01-01', 204, 12, '2025-02-01');
        INSERT INTO TLOKACIJA_SARZA (ID, KOL, DATUM, SIFRA_ROBE, SIFRA_MAGACINA, BROJ_SERIJE)
          VALUES (42, 2, '2025-01-09', 204, 12, 'BEZ ROKA');
        COMMIT;)");
    // The worker query with SR -1 reads worker 1, the value the batch rows are expected to carry
    // in radnik_change.
    DataModule1->cdsR.ParamByName("SR").SetAsInteger(-1);
    DataModule1->cdsR.Open();
    TDMDaljinska d(VlasnikModula::Kreator);
    OtvoriPrazan(d.cdsNovcano);
    // The header gives the warehouse and the BUD value that the batch rows are expected to copy as
    // broj_uf.
    d.cdsNovcano.Append();
    d.cdsNovcano.FieldByName("SIFRA_MAGACINA").SetAsInteger(12);
    d.cdsNovcano.FieldByName("SIFRA_KOMITENTA").SetAsInteger(1);
    d.cdsNovcano.FieldByName("BUD").SetAsString("UF-7");
    d.cdsNovcano.Post();
    OtvoriPrazan(d.cdsPromene);
    // The item's ULAZ_CENA of 2.5 is expected back in each batch row as nab_cena, shown to four
    // decimals.
    d.cdsPromene.Append();
    d.cdsPromene.FieldByName("SIFRA_ROBE").SetAsInteger(201);
    d.cdsPromene.FieldByName("ULAZ_CENA").SetAsString("2.5");
    d.cdsPromene.Post();

    // Amounts are built from text, so a value such as 1.2345 stays exact to four decimals.
    const auto k = [](const char* tekst) { return Iznos::Iz(db::Value::Text(tekst)); };
    // Outgoing 1.2345 over batches of 0.0005 and 5 takes all of the first, then 1.2345 - 0.0005 =
    // 1.2340 from the second. Incoming goes as a negative ulaz_kol and kol on the first batch.
    // Equal outgoing and incoming writes no row.
    const struct {
        const char* naziv;
        int roba;
        Iznos izlaz, ulaz;
        std::vector<std::string> redovi;
    } slucajevi[] = {
        {"outgoing 5 over 3 and 4", 201, k("5"), k("0"), {"3.0000 0.0000 3.0000 A 01.05.2025",
                                                           "2.0000 0.0000 2.0000 B 01.05.2025"}},
        {"outgoing 3, the first batch exactly", 201, k("3"), k("0"), {"3.0000 0.0000 3.0000 A 01.05.2025"}},
        {"outgoing 10, more than the batches", 201, k("10"), k("0"), {"3.0000 0.0000 3.0000 A 01.05.2025",
                                                                       "4.0000 0.0000 4.0000 B 01.05.2025"}},
        {"outgoing 1.2345 over 0.0005 and 5", 202, k("1.2345"), k("0"),
         {"0.0005 0.0000 0.0005 - -", "1.2340 0.0000 1.2340 - -"}},
        {"a batch without an expiry date first", 204, k("1"), k("0"), {"1.0000 0.0000 1.0000 BEZ ROKA -"}},
        {"incoming 2", 201, k("0"), k("2"), {"0.0000 -2.0000 -2.0000 A 01.05.2025"}},
        {"negative outgoing counts as incoming", 201, k("-1"), k("0"), {"0.0000 -1.0000 -1.0000 A 01.05.2025"}},
        {"no movement", 201, k("2"), k("2"), {}},
        {"no batch", 203, k("1"), k("0"), {}},
    };
    // The count of rows already present, so each case compares only the rows it appended.
    int od = 0;
    // Opened empty once, before the loop, so the rows of all cases build up in the one dataset.
    OtvoriPrazan(d.cdsPromenaSarza);
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.naziv);
        // Every case works in warehouse 12, so batch 23 in warehouse 13 is never taken.
        d.RasporediPoSarzama(s.roba, 12, s.izlaz, s.ulaz);
        EXPECT_EQ(Redovi(d.cdsPromenaSarza, od), s.redovi);
        od = d.cdsPromenaSarza.RecordCount();
    }
    // Each row is tied to its item and header and carries the worker and the time.
    d.cdsPromenaSarza.First();
    // The first row comes from the first case, article 201, and must carry the keys of the item
    // and header posted above.
    EXPECT_EQ(d.cdsPromenaSarza.FieldByName("idpromene").AsInteger(), d.cdsPromene.FieldByName("IDPROMENE").AsInteger());
    EXPECT_EQ(d.cdsPromenaSarza.FieldByName("idnovcano").AsInteger(), d.IdNovcano);
    EXPECT_EQ(d.cdsPromenaSarza.FieldByName("sifra_robe").AsInteger(), 201);
    EXPECT_EQ(d.cdsPromenaSarza.FieldByName("broj_uf").AsString(), "UF-7");
    EXPECT_EQ(d.cdsPromenaSarza.FieldByName("radnik_change").AsInteger(), 1);
    EXPECT_EQ(d.cdsPromenaSarza.FieldByName("nab_cena").AsString(), "2.5000");
    EXPECT_FALSE(d.cdsPromenaSarza.FieldByName("promena").IsNull());
    EXPECT_GT(d.IdNovcano, 500000);
}

}  // namespace
}  // namespace test_moduli
