// The item rows: a sale row copies the point-of-sale line; rows of the production
// documents compute their values from the prices given, in four-place fixed point with
// the amounts rounded to cents.
#include <string>
#include <vector>

#include "support/datamodules/prodaja.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "platform/exception.h"

namespace test_moduli {
namespace {

using StavkeTest = ProdajaTest;

// Builds an Iznos from text through Iz, so every case below writes its amounts, such as "2.675",
// exactly as literals.
Iznos K(const char* tekst) { return Iznos::Iz(db::Value::Text(tekst)); }

// Named columns of the item row just built, "-" for an empty one.
std::string Red(db::DataSet& stavke, const std::vector<const char*>& kolone) {
    // Columns are joined by single spaces with none before the first, so for columns A and B with
    // B NULL the result reads "A=<text of A> B=-".
    std::string tekst;
    for (const char* kolona : kolone) {
        const db::Field polje = stavke.FieldByName(kolona);
        // Each value is taken through AsString, so the expected rows also fix how the fields
        // format: four places for quantities and prices, two for amounts.
        tekst += std::string(tekst.empty() ? "" : " ") + kolona + "=" + (polje.IsNull() ? "-" : polje.AsString());
    }
    return tekst;
}

TEST_F(StavkeTest, EachKindOfDocumentBuildsItsRow) {
    // The sale case depends on this fixture: one fiscal row for warehouse 12 on the test day, its
    // invoice, and one line for article 103 with quantity 3, amount 12, tax 2, base 10, price 4
    // and old price 3.9.
    Lokalno(R"(
        INSERT INTO MP_FISK_Z (IDZ, DATUMDPO, DATUM, POSLATOUKNJIGOVODSTVO, PLACENO, SIFRA_MAGACINA, SIFRA_DOKUMENTA,
          FISKAL_PUSTEN, SIFRA_KOMITENTA, KES, IZNOS) VALUES (501, '2025-03-05', '2025-03-05', 'N', 'Y', 12, 7010, 1, 1,
          12, 12);
        INSERT INTO INVOICE (ID, IDZ, INVOICENUMBER) VALUES (501, 501, 'F');
        INSERT INTO JQ_OBRACUN (ID, IDZG, IZNOS, DATUM, SIFRA_MAGACINA, SIFRA_ROBE, KOLICINA, STOPA, CENA, POREZ,
          OSNOVICA, SIFRA_POREZA, STARA_CENA, PLACENO, POSLATOUKNJIGOVODSTVO)
          VALUES (5011, 501, 12, '2025-03-05', 12, 103, 3, 20, 4, 2, 10, 1, 3.9, 'Y', 'P');)");
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    const platform::DateTime dan = platform::DateTime::EncodeDate(2025, 3, 5);
    // The status update for warehouse 12 on that day is expected to report 1, matching the single
    // fiscal row above, before any money row is built.
    ASSERT_EQ(m.AzurirajStatusPreSlanja(12, dan), 1);
    m.DatumSlanja = dan;
    // The dataset is closed before its parameters change, so that Open runs the query again for
    // this day and warehouse 12.
    m.cdsNovcano.Close();
    m.cdsNovcano.ParamByName("D1").SetAsDateTime(dan);
    m.cdsNovcano.ParamByName("D2").SetAsDateTime(dan);
    m.cdsNovcano.ParamByName("SM").SetAsInteger(12);
    m.cdsNovcano.Open();
    m.SifraDokumenta = 7010;
    // InsertNovcano must return a value above 500000; every item row built later is checked
    // against the money row it created through Daljinska->IdNovcano.
    ASSERT_GT(m.InsertNovcano(12, 12, -1), 500000);
    // Each InsP builds its row in this dataset and leaves it as the current record, which is the
    // one Red reads.
    db::DataSet& stavke = m.Daljinska->cdsPromene;

    const std::vector<const char*> kolone = {"ULAZ_CENA", "ULAZ_KOL", "IZLAZ_KOL", "VREDNOST_ROBE", "VRED_MG",
                                             "POT_MG",    "DUG_MG",   "POREZ",     "POSNOVI",       "POSNOVU",
                                             "NV_ULAZ"};
    // In the first SIR case the rate factor 20/120, truncated to four places, is 0.1666, so tax is
    // 120 × 0.1666 = 19.992 → 19.99 and the base is 120 − 19.99 = 100.01. A double holds 2.675
    // just below its decimal value, so rounding to cents gives 2.67. PR rows multiply first: 120 ×
    // 100 / 120 = 100.00 for base and entry price, and 2 × 118 × 100 / 118 = 200.00.
    const struct {
        const char* naziv;
        int dokument;
        Iznos kolicina, stopa, ulaz, magacin;
        std::string red;
    } slucajevi[] = {
        {"SIR: the rate factor truncated first", 7032, K("1"), K("20"), K("0"), K("120"),
         "ULAZ_CENA=- ULAZ_KOL=0.0000 IZLAZ_KOL=1.0000 VREDNOST_ROBE=120.00 VRED_MG=120.00 POT_MG=120.00 DUG_MG=- "
         "POREZ=19.99 POSNOVI=100.01 POSNOVU=- NV_ULAZ=0.0000"},
        {"SIR: cents from the double, 2.675 below the half", 7032, K("1"), K("0"), K("0"), K("2.675"),
         "ULAZ_CENA=- ULAZ_KOL=0.0000 IZLAZ_KOL=1.0000 VREDNOST_ROBE=2.67 VRED_MG=2.67 POT_MG=2.67 DUG_MG=- "
         "POREZ=0.00 POSNOVI=2.67 POSNOVU=- NV_ULAZ=0.0000"},
        {"MP: an entry price", 7031, K("1"), K("20"), K("50"), K("120"),
         "ULAZ_CENA=50.0000 ULAZ_KOL=-1.0000 IZLAZ_KOL=0.0000 VREDNOST_ROBE=-120.00 VRED_MG=-120.00 POT_MG=- "
         "DUG_MG=-120.00 POREZ=-19.99 POSNOVI=-100.01 POSNOVU=- NV_ULAZ=-50.0000"},
        {"PR: multiplied first, divided last", 7030, K("1"), K("20"), K("0"), K("120"),
         "ULAZ_CENA=100.0000 ULAZ_KOL=-1.0000 IZLAZ_KOL=0.0000 VREDNOST_ROBE=-120.00 VRED_MG=-120.00 POT_MG=- "
         "DUG_MG=-120.00 POREZ=-20.00 POSNOVI=0.00 POSNOVU=-100.00 NV_ULAZ=0.0000"},
        {"PR: the entry price from the warehouse price", 7030, K("2"), K("18"), K("0"), K("118"),
         "ULAZ_CENA=100.0000 ULAZ_KOL=-2.0000 IZLAZ_KOL=0.0000 VREDNOST_ROBE=-236.00 VRED_MG=-236.00 POT_MG=- "
         "DUG_MG=-236.00 POREZ=-36.00 POSNOVI=0.00 POSNOVU=-200.00 NV_ULAZ=0.0000"},
        {"sale: the point-of-sale line", 7010, K("9"), K("9"), K("9"), K("9"),
         "ULAZ_CENA=- ULAZ_KOL=- IZLAZ_KOL=3.0000 VREDNOST_ROBE=12.00 VRED_MG=12.00 POT_MG=12.00 DUG_MG=- POREZ=2.00 "
         "POSNOVI=10.00 POSNOVU=- NV_ULAZ=0.0000"},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.naziv);
        m.SifraDokumenta = s.dokument;
        // In the sale case the 9s are ignored: the row carries quantity 3, amount 12, tax 2 and
        // base 10 from the fixture line.
        m.InsP(103, 12, "USL-1", s.kolicina, s.stopa, 4, s.ulaz, s.magacin, 1);
        EXPECT_EQ(Red(stavke, kolone), s.red);
        // Every row points at the one money row built above and at warehouse 12, whatever kind of
        // document it is.
        EXPECT_EQ(stavke.FieldByName("IDNOVCANO").AsInteger(), m.Daljinska->IdNovcano);
        EXPECT_EQ(stavke.FieldByName("MAGACIN1").AsInteger(), 12);
    }
    // The sale row is still current; tax code, rate, price and old price come from the fixture
    // line, with LAGER 0 and ID_POPDV left empty.
    EXPECT_EQ(Red(stavke, {"LAGER", "SIFRA_POREZA", "STOPA", "CENA", "STARA_CENA", "ID_POPDV"}),
              "LAGER=0 SIFRA_POREZA=1 STOPA=20.0000 CENA=4.0000 STARA_CENA=3.9000 ID_POPDV=-");

    // A rate of -100 would divide by zero: an error, no row.
    const int redova = stavke.RecordCount();
    // For 7030 the entry price is the warehouse price × 100 / (100 + rate), as 120 × 100 / 120 =
    // 100 above.
    m.SifraDokumenta = 7030;
    EXPECT_THROW(m.InsP(103, 12, "USL-1", K("1"), K("-100"), 4, K("0"), K("10"), 1), platform::ConvertError);
    // Cancel drops whatever record the failed call left open for editing, so only posted rows are
    // counted.
    stavke.Cancel();
    EXPECT_EQ(stavke.RecordCount(), redova);
}

}  // namespace
}  // namespace test_moduli
