// The connection refresh and the status refresh.
#include "support/glavna/shell_test.h"

namespace glavna_test {
namespace {

class OsvezavanjeTest : public ShellTest {
protected:
    // The main thread is installed before Napravi; glavna_ is already built by the time this body
    // runs.
    OsvezavanjeTest() : ShellTest({.databases = test_support::ShopDatabases::None}) {
        platform::MainThread::Install(&glavna_);
        Napravi();
    }
    platform::HeadlessMainThread glavna_;
};

TEST_F(OsvezavanjeTest, IdleAttachmentsAreRemovedOnlyAboveTwenty) {
    // 20 is the last count left alone: only 21 triggers the removal, and both counts are logged.
    for (const int broj : {20, 21}) {
        moduli.brojAttachmenta = broj;
        forma->OsveziKonekcije();
        EXPECT_TRUE(prodavnica.Log().HasEnding("1.Attachment: " + std::to_string(broj)));
    }
    // One count per refresh, but one removal in all.
    EXPECT_EQ(moduli.Broj("IzbrojAttachmente"), 2);
    EXPECT_EQ(moduli.Broj("ObrisiAttachmente"), 1);
}

TEST_F(OsvezavanjeTest, StatusFillsTheLabelsAndTheValuesThatOtherThreadsRead) {
    // The expected texts and numbers come from the recording modules' status values.
    forma->Status();
    StanjeForme stanje = forma->Snimak();
    EXPECT_EQ(stanje.lblSinhro, "Za prebacivanje: 3 id: 12 max: 40 / 43");
    EXPECT_EQ(stanje.lblPazar, "Dana za slanje: 2");
    EXPECT_EQ(stanje.lblRacuni, "Broj neprenetih: 7");
    EXPECT_EQ(stanje.lblVeresije, "") << "a job that is not part of the build leaves its label";
    EXPECT_EQ(stanje.panel2, "Provera stanja");
    EXPECT_FALSE(stanje.dugmePodebljano[0]);
    EXPECT_EQ(stanje.status.BrojDana, "2");
    EXPECT_EQ(stanje.status.BrojRacuna, "7");
    EXPECT_EQ(stanje.status.ZadnjiNepreneti, "03/07/2025");
    EXPECT_EQ(stanje.status.BrojProblematicnihRacuna, 4);
    EXPECT_EQ(stanje.status.RazlikaTransakcija, 11);
    EXPECT_EQ(stanje.status.VelicinaBaze, 22);
    EXPECT_EQ(stanje.status.BrojAttachmenta, 33);

    moduli.stanje = {{"za_prebacivanje", "1"}, {"id_baze", "2"}, {"id_max", "3"}};
    forma->Status();
    // A key missing from the new status leaves its place empty, as after the slash here.
    EXPECT_EQ(forma->Snimak().lblSinhro, "Za prebacivanje: 1 id: 2 max: 3 / ");
    moduli.stanje = {{"greska", "Nema konekcije vise od 30 sekundi, odustajem."}};
    forma->Status();
    // A greska value replaces the whole sync label.
    EXPECT_EQ(forma->Snimak().lblSinhro, "Nema konekcije vise od 30 sekundi, odustajem.");
}

}  // namespace
}  // namespace glavna_test
