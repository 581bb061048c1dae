// The send states of a day's receipts: marked 'P' with a new batch GUID before the
// batch, 'D' after a successful send, and only for that batch.
#include <string>
#include <vector>

#include "datamodules/konekcije/konekcije.h"
#include "support/datamodules/prodaja.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"

namespace test_moduli {
namespace {

using OznakeTest = ProdajaTest;

platform::DateTime PreDana(int dana) { return platform::DateTime(platform::DateTime::Today().Days() - dana); }

// "IDZ state guid" of the day's receipts, the batch GUID shown as "novi" when it is the
// module's GUID_SLANJA.
std::vector<std::string> Stanja(const ProdajaTest& test, const std::string& guid, const std::string& uslov) {
    return test.Kolona("SELECT IDZ || ' ' || COALESCE(POSLATOUKNJIGOVODSTVO, '-') || ' ' || "
                       "IIF(GUID_SLANJA = '" + guid + "', 'novi', COALESCE(GUID_SLANJA, '-')) "
                       "FROM MP_FISK_Z WHERE " + uslov + " ORDER BY IDZ");
}

TEST_F(OznakeTest, MarkingTakesThePaidUnsentReceiptsOfTheDayButNotTheUnfiscalisedOnes) {
    DodajRacune({
        {.idz = 101, .datum = "CURRENT_DATE - 5", .stanje = "'N'"},
        {.idz = 102, .datum = "CURRENT_DATE - 5", .stanje = "NULL"},
        {.idz = 103, .datum = "CURRENT_DATE - 5", .stanje = "'P'", .guid = "'STARI'"},
        {.idz = 104, .datum = "CURRENT_DATE - 5", .stanje = "'D'", .guid = "'STARI'"},
        {.idz = 105, .datum = "CURRENT_DATE - 5", .placeno = "'N'"},
        // Fiscal documents without an invoice number stay out while they carry an amount.
        {.idz = 106, .datum = "CURRENT_DATE - 5", .faktura = ""},
        {.idz = 107, .datum = "CURRENT_DATE - 5", .faktura = "NULL"},
        {.idz = 108, .datum = "CURRENT_DATE - 5", .kes = "0", .faktura = ""},
        {.idz = 109, .datum = "CURRENT_DATE - 5", .kes = "NULL", .faktura = ""},
        {.idz = 110, .datum = "CURRENT_DATE - 5", .dokument = 7011, .faktura = ""},
        {.idz = 111, .datum = "CURRENT_DATE - 5", .magacin = 13},
        {.idz = 112, .datum = "CURRENT_DATE - 6"},
    });
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    EXPECT_EQ(m.AzurirajStatusPreSlanja(12, PreDana(5)), 1);
    const std::string guid = m.GUID_SLANJA;
    EXPECT_EQ(guid.size(), 36u);
    EXPECT_EQ(m.GUID_PROIZVODNJA.size(), 36u);
    EXPECT_NE(m.GUID_PROIZVODNJA, guid);
    EXPECT_EQ(Stanja(*this, guid, "IDZ > 100"),
              (std::vector<std::string>{"101 P novi", "102 P novi", "103 P novi", "104 D STARI", "105 N -",
                                        "106 N -", "107 N -", "108 P novi", "109 P novi", "110 P novi", "111 N -",
                                        "112 N -"}));

    // Every warehouse with -1; every call draws new GUIDs, even when nothing is left.
    EXPECT_EQ(m.AzurirajStatusPreSlanja(-1, PreDana(5)), 1);
    EXPECT_NE(m.GUID_SLANJA, guid);
    EXPECT_EQ(Kolona("SELECT COUNT(*) FROM MP_FISK_Z WHERE GUID_SLANJA = '" + m.GUID_SLANJA + "'"),
              std::vector<std::string>{"7"});

    // A refused statement: 0 and one line, nothing marked; the GUIDs were drawn before it.
    Lokalno("CREATE EXCEPTION NE_MOZE 'zakljucano';"
            "SET TERM ^ ; CREATE TRIGGER ZABRANA FOR MP_FISK_Z BEFORE UPDATE AS BEGIN "
            "EXCEPTION NE_MOZE; END^ SET TERM ; ^");
    const std::size_t oznaka = O().Log().Mark();
    const std::string pre = m.GUID_SLANJA;
    EXPECT_EQ(m.AzurirajStatusPreSlanja(12, PreDana(5)), 0);
    const auto linije = O().Log().Entries(oznaka);
    ASSERT_EQ(linije.size(), 3u);  // the two debug lines of the marking, then the failure
    EXPECT_EQ(linije[0].text, "Tdm_slanje_prodaje   NeSalje");
    EXPECT_EQ(linije[1].text.rfind("Tdm_slanje_prodaje   PreSlanjaZaglavlje vreme: ", 0), 0u) << linije[1].text;
    EXPECT_NE(linije[1].text.find("  - magacin: 12 - guid: " + m.GUID_SLANJA), std::string::npos) << linije[1].text;
    EXPECT_EQ(linije[2].level, "Critical");
    EXPECT_EQ(linije[2].text.rfind("Tdm_slanje_prodaje   Ne mogu da azuriram status dokumenta !! ", 0), 0u)
        << linije[2].text;
    EXPECT_NE(m.GUID_SLANJA, pre);
    EXPECT_EQ(Kolona("SELECT COUNT(*) FROM MP_FISK_Z WHERE GUID_SLANJA = '" + m.GUID_SLANJA + "'"),
              std::vector<std::string>{"0"});
}

TEST_F(OznakeTest, ASentDayMarksOnlyItsOwnBatchAndItsLinesTogether) {
    DodajRacune({
        {.idz = 201, .datum = "CURRENT_DATE - 4", .stanje = "'P'", .guid = "'OVAJ'"},
        {.idz = 202, .datum = "CURRENT_DATE - 4", .stanje = "'P'", .guid = "'RANIJI'"},  // left by a refused batch
        {.idz = 203, .datum = "CURRENT_DATE - 4", .stanje = "'P'", .placeno = "'N'", .guid = "'OVAJ'"},
        {.idz = 204, .datum = "CURRENT_DATE - 4", .magacin = 13, .stanje = "'P'", .guid = "'OVAJ'"},
    });
    Lokalno("INSERT INTO JQ_OBRACUN (ID, IDZG, DATUM, SIFRA_MAGACINA, PLACENO, POSLATOUKNJIGOVODSTVO) "
            "VALUES (201, 201, CURRENT_DATE - 4, 12, 'Y', 'P');"
            "INSERT INTO JQ_OBRACUN (ID, IDZG, DATUM, SIFRA_MAGACINA, PLACENO, POSLATOUKNJIGOVODSTVO) "
            "VALUES (202, 202, CURRENT_DATE - 4, 12, 'Y', 'P');");
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    m.GUID_SLANJA = "OVAJ";
    EXPECT_EQ(m.AzurirajStatusPosleSlanja(12, PreDana(4)), 1);
    EXPECT_EQ(Stanja(*this, "OVAJ", "IDZ > 200"),
              (std::vector<std::string>{"201 D novi", "202 P RANIJI", "203 P novi", "204 P novi"}));
    EXPECT_EQ(Kolona("SELECT IDZG || ' ' || POSLATOUKNJIGOVODSTVO FROM JQ_OBRACUN WHERE ID > 200 ORDER BY ID"),
              (std::vector<std::string>{"201 D", "202 P"}));

    // A failure of the receipts' statement takes the lines' change back.
    Lokalno("UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'P' WHERE IDZ = 201;"
            "UPDATE JQ_OBRACUN SET POSLATOUKNJIGOVODSTVO = 'P' WHERE ID = 201;"
            "CREATE EXCEPTION NE_MOZE 'zakljucano';"
            "SET TERM ^ ; CREATE TRIGGER ZABRANA FOR MP_FISK_Z BEFORE UPDATE AS BEGIN "
            "EXCEPTION NE_MOZE; END^ SET TERM ; ^");
    Konekcije->LC.Close();  // so that the local connection sees the new trigger
    const std::size_t oznaka = O().Log().Mark();
    EXPECT_EQ(m.AzurirajStatusPosleSlanja(12, PreDana(4)), 0);
    EXPECT_EQ(Kolona("SELECT POSLATOUKNJIGOVODSTVO FROM JQ_OBRACUN WHERE ID = 201"), std::vector<std::string>{"P"});
    const auto linije = LogOd(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].rfind("Tdm_slanje_prodaje   Ne mogu da azuriram status dokumenta !! ", 0), 0u) << linije[0];
}

}  // namespace
}  // namespace test_moduli
