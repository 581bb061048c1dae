// The receipt-copy module's count of receipts not yet accepted and the shop's row in
// the central SIN_MAG, against the real local and central fixture databases.
#include <gtest/gtest.h>

#include <algorithm>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/kopi/dm_kopi.h"
#include "platform/date_time.h"
#include "services/globalne_vrednosti.h"
#include "support/sinhro/okruzenje_kopiranja.h"

namespace {

using kopiranje_test::OkruzenjeKopiranja;
using kopiranje_test::Racun;

// A receipt that is paid, finished, 46 minutes old, has one "Normal" invoice and the guid
// "G-<idz>". Each case below changes only one of these from that base.
Racun Stanje(int idz, int poslato, int danaStar = 1) {
    Racun racun;
    racun.idz = idz;
    racun.guid = "G-" + std::to_string(idz);
    racun.poslato = poslato;
    racun.danaStar = danaStar;
    racun.minuta = 46;
    racun.fakture = {"Normal"};
    return racun;
}

// Joins the SIN_MAG rows, ordered by warehouse code, with "; ". Each row is "code idbaze count
// date".
std::string SinMag(OkruzenjeKopiranja& okruzenje) {
    const auto redovi = okruzenje.Kolona(
        okruzenje.VezaCentralna(),
        "SELECT SIFRA_MAGACINA || ' ' || IDBAZE || ' ' || BROJ_NEPOSLATIH_RACUNA || ' ' ||"
        " CAST(DATUM_NAJST_RACUNA AS DATE) FROM SIN_MAG ORDER BY SIFRA_MAGACINA");
    std::string tekst;
    for (const auto& red : redovi) tekst += (tekst.empty() ? "" : "; ") + red;
    return tekst;
}

// Today's date minus danaStar days, as yyyy-mm-dd; Datum(0) is today.
std::string Datum(int danaStar) {
    return platform::FormatDateTime("yyyy-mm-dd", platform::DateTime(platform::DateTime::Today().Days() - danaStar));
}

TEST(DmKopi, CountsUnsentAndAtMost100WaitingReceiptsOfEachKindAndWritesTheRegularCount) {
    OkruzenjeKopiranja okruzenje;
    okruzenje.Dodaj(Stanje(1, 0, 5));
    okruzenje.Dodaj(Stanje(2, -1, 2));
    Racun bezFakture = Stanje(3, 0, 3);
    bezFakture.fakture.clear();
    okruzenje.Dodaj(bezFakture);
    Racun dveFakture = Stanje(4, 0, 1);
    dveFakture.fakture = {"Normal", "Training"};
    okruzenje.Dodaj(dveFakture);
    // Receipts 5 to 9 are the excluded ones: unpaid, 44 minutes old, training only, unfinished,
    // and poslato 1. None of them is in the 104.
    Racun neplacen = Stanje(5, 0, 9);
    neplacen.placeno = "N";
    okruzenje.Dodaj(neplacen);
    Racun mlad = Stanje(6, 0, 9);
    mlad.minuta = 44;
    okruzenje.Dodaj(mlad);
    Racun obuka = Stanje(7, 0, 9);
    obuka.fakture = {"Training"};
    okruzenje.Dodaj(obuka);
    Racun nezavrsen = Stanje(8, 2, 9);
    nezavrsen.zavrseno = 0;
    okruzenje.Dodaj(nezavrsen);
    okruzenje.Dodaj(Stanje(9, 1, 9));
    // These 150 receipts are waiting receipts of one kind; only 100 of them are counted.
    for (int idz = 100; idz < 250; ++idz) okruzenje.Dodaj(Stanje(idz, 2, 9));
    Racun obrisanObuka = Stanje(300, 0, 4);
    obrisanObuka.fakture = {"Training"};  // counted, though the batch never takes it
    obrisanObuka.placeno = "N";
    okruzenje.Dodaj(obrisanObuka, true);
    okruzenje.Dodaj(Stanje(301, 2, 1), true);

    // Unsent: 1, 2, 3 and 4 (once); waiting: 100 of 150.
    EXPECT_EQ(dmKopi->BrojNeprenetih(false), 104);
    EXPECT_TRUE(dmKopi->BrojanjeUspelo());
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", dmKopi->DatumNajstarijeg.load()), Datum(5));
    // The count with true sees only the two receipts added with true. Its oldest date, 4 days ago,
    // comes from receipt 300.
    EXPECT_EQ(dmKopi->BrojNeprenetih(true), 2);
    EXPECT_EQ(platform::FormatDateTime("yyyy-mm-dd", dmKopi->DatumNajstarijeg.load()), Datum(4));

    // Inserted for a warehouse once, then updated; -1 is a warehouse like any other.
    IDBAZE = 7;
    EXPECT_EQ(dmKopi->SetInfoSlanja(12), 104);
    IDBAZE = 12;
    EXPECT_EQ(dmKopi->SetInfoSlanja(-1), 104);
    okruzenje.Izvrsi(okruzenje.VezaLokalna(), "UPDATE MP_FISK_Z SET POSLATO = 1");
    // With everything marked as sent, the count is 0 and the stored oldest date is today.
    EXPECT_EQ(dmKopi->SetInfoSlanja(12), 0);
    EXPECT_EQ(SinMag(okruzenje), "-1 12 104 " + Datum(5) + "; 12 12 0 " + Datum(0))
        << "with nothing unsent the oldest date is today";

    // The central database is down: the count still comes back, the failure is logged.
    okruzenje.CentralnaDostupna(false);
    // With the central database unreachable and SC closed, SetInfoSlanja still returns the local
    // count, and the failure is logged as Critical.
    Konekcije->SC.Close();
    const std::size_t oznaka = okruzenje.Oznaka();
    EXPECT_EQ(dmKopi->SetInfoSlanja(12), 0);
    const auto linije = okruzenje.LinijeOd(oznaka);
    EXPECT_TRUE(std::any_of(linije.begin(), linije.end(), [](const std::string& linija) {
        return linija.rfind("Critical - Greska SetInfoSlanja1 : br_neposlatih 0 greksa:", 0) == 0;
    }));
}

}  // namespace
