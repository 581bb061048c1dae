// The batch states and the day choice: which day and warehouse the next run sends, and
// how many groups still wait.
#include <set>
#include <string>
#include <vector>

#include "datamodules/data_module1/data_module1.h"
#include "support/datamodules/prodaja.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"

namespace test_moduli {
namespace {

using DaniTest = ProdajaTest;

// The rows of a day list as "days back/warehouse/receipts", in the list's order.
std::vector<std::string> Dani(db::DataSet& lista, int dan) {
    lista.Close();
    lista.ParamByName("dan").SetAsInteger(dan);
    lista.Open();
    std::vector<std::string> dani;
    const int danas = static_cast<int>(platform::DateTime::Today().Days());
    for (lista.First(); !lista.Eof(); lista.Next())
        dani.push_back(std::to_string(danas - static_cast<int>(lista.FieldByName("DATUMDPO").AsDateTime().Days())) +
                       "/" + std::to_string(lista.FieldByName("sifra_magacina").AsInteger()) + "/" +
                       std::to_string(lista.FieldByName("BR_RACUNA").AsInteger()));
    return dani;
}

TEST_F(DaniTest, TheOldestDayGoesFirstAfterTheBatchesMarkedFourAndTodayOnlyPastTheSendingHour) {
    Lokalno("DELETE FROM INVOICE; DELETE FROM JQ_OBRACUN; DELETE FROM MP_FISK_Z;"
            "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, GUID_SLANJA, GRESKA) VALUES (1, 'G4', 4);"
            "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, GUID_SLANJA, GRESKA) VALUES (2, 'G152', 152);"
            "INSERT INTO TBLOBRACUNPDV_PERIOD (ID, DATUM_OD, DATUM_DO, ZAKLJUCANO) "
            "VALUES (1, CURRENT_DATE - 40, CURRENT_DATE - 30, 1);");
    DodajRacune({
        {.idz = 1, .datum = "CURRENT_DATE", .stanje = "'N'"},
        {.idz = 2, .datum = "CURRENT_DATE", .stanje = "'P'", .guid = "'G4'"},  // batch in state 4: first
        {.idz = 3, .datum = "CURRENT_DATE - 3", .stanje = "'N'"},
        {.idz = 4, .datum = "CURRENT_DATE - 3", .stanje = "'D'"},
        {.idz = 5, .datum = "CURRENT_DATE - 3", .stanje = "NULL"},
        {.idz = 6, .datum = "CURRENT_DATE - 3", .magacin = 13, .stanje = "'P'", .guid = "'G152'"},
        {.idz = 7, .datum = "CURRENT_DATE - 3", .magacin = 13, .stanje = "'N'"},
        {.idz = 8, .datum = "CURRENT_DATE - 7", .stanje = "NULL"},                  // only NULL: never
        {.idz = 9, .datum = "CURRENT_DATE - 35", .stanje = "'N'"},                  // locked VAT period
        {.idz = 10, .datum = "CURRENT_DATE - 60", .stanje = "'N'"},                 // too old
        {.idz = 11, .datum = "CURRENT_DATE - 59", .stanje = "'N'", .placeno = "'N'"},
        {.idz = 12, .datum = "CURRENT_DATE - 59", .stanje = "'N'", .fiskalPusten = 0},
        {.idz = 13, .datum = "CURRENT_DATE - 2", .stanje = "'N'"},
    });
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    // Each day and warehouse once: a receipt in a failed batch and one in none count
    // together.
    const auto svi = Dani(m.cdsRazuniZaSlanjeTotal, 0);
    ASSERT_EQ(svi.size(), 4u);
    EXPECT_EQ(svi.front(), "0/12/1");
    EXPECT_EQ(svi.back(), "2/12/1");
    EXPECT_EQ(std::multiset<std::string>(svi.begin() + 1, svi.end() - 1),
              (std::multiset<std::string>{"3/12/1", "3/13/2"}));
    EXPECT_EQ(Dani(m.cdsRazuniZaSlanjeTotal, 1).front(), "0/12/2");
    EXPECT_EQ(Dani(m.cdsRazuniZaSlanjeTotal, 1).size(), 4u);
    EXPECT_EQ(Dani(m.cdsRazuniZaSlanje, 1), std::vector<std::string>{"0/12/1"});

    // The sending hour decides the parameter: 20.0 keeps today out, 20.5 lets it in.
    const struct {
        const char* vreme;
        int dan;
    } sati[] = {{"20.0", 0}, {"20.5", 1}, {"NULL", 0}, {"21", 1}};
    for (const auto& s : sati) {
        SCOPED_TRACE(s.vreme);
        Lokalno(std::string("UPDATE JQ_FISKAL SET VREME_SLANJA = ") + s.vreme + ";");
        DataModule1->cdsfis.Close();
        EXPECT_EQ(m.DanZaSlanje(), s.dan);
    }
}

// A day and warehouse whose batch waits for its confirmation (2) may be held by the
// service already: the day choice passes over it, new receipts of that day included,
// however long ago the batch started; only the confirmation frees it. Other warehouses
// of the same day go as usual.
TEST_F(DaniTest, ADayWhoseBatchWaitsForItsConfirmationIsNotChosen) {
    Lokalno("DELETE FROM INVOICE; DELETE FROM JQ_OBRACUN; DELETE FROM MP_FISK_Z;"
            "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA, VREME_POCETKA, GUID_SLANJA) "
            "VALUES (1, CURRENT_DATE - 6, 12, 2, CURRENT_TIMESTAMP - 0.2, 'PET-SATI');"
            "INSERT INTO FISKALNA_DNEVNIK_SLANJA (ID, DATUM, SIFRA_MAGACINA, GRESKA, VREME_POCETKA, GUID_SLANJA) "
            "VALUES (2, CURRENT_DATE - 5, 12, 2, CURRENT_TIMESTAMP - 0.3, 'SEDAM-SATI');");
    DodajRacune({
        {.idz = 1, .datum = "CURRENT_DATE - 6", .stanje = "'P'", .guid = "'PET-SATI'"},
        {.idz = 2, .datum = "CURRENT_DATE - 6", .stanje = "'N'"},  // came after the batch
        {.idz = 3, .datum = "CURRENT_DATE - 6", .magacin = 13, .stanje = "'N'"},
        {.idz = 4, .datum = "CURRENT_DATE - 5", .stanje = "'P'", .guid = "'SEDAM-SATI'"},
    });
    Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    EXPECT_EQ(Dani(m.cdsRazuniZaSlanje, 0), std::vector<std::string>{"6/13/1"});
    Lokalno("UPDATE MP_FISK_Z SET POSLATOUKNJIGOVODSTVO = 'D' WHERE IDZ = 3;");
    EXPECT_EQ(Dani(m.cdsRazuniZaSlanje, 0), std::vector<std::string>{});
    // A batch waiting for its withdrawal holds its day too; a withdrawn one frees it.
    Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET GRESKA = 152 WHERE ID = 2;");
    EXPECT_EQ(Dani(m.cdsRazuniZaSlanje, 0), std::vector<std::string>{});
    Lokalno("UPDATE FISKALNA_DNEVNIK_SLANJA SET GRESKA = 352 WHERE ID = 2;");
    EXPECT_EQ(Dani(m.cdsRazuniZaSlanje, 0), std::vector<std::string>{"5/12/1"});
    // The list of days still to send counts the waiting ones too, each day once.
    EXPECT_EQ(Dani(m.cdsRazuniZaSlanjeTotal, 0).size(), 2u);
}

}  // namespace
}  // namespace test_moduli
