// The sales upload module's creation: the document codes, the payment types found by
// name, the warehouse row and the registration of the global instance.
#include "datamodules/data_module1/data_module1.h"
#include "support/datamodules/prodaja.h"
#include "datamodules/slanje_prodaje/slanje_prodaje.h"
#include "services/moduli_aplikacije.h"

namespace test_moduli {
namespace {

using SlanjeProdajeModulTest = ProdajaTest;

TEST_F(SlanjeProdajeModulTest, CreationReadsTheCodesAndFindsEachPaymentTypeByItsName) {
    const Tdm_slanje_prodajeAPI& m = *dm_slanje_prodajeAPI;
    EXPECT_EQ(m.SifraDokPrijemPr, 7030);
    EXPECT_EQ(m.SifraDokPrijemMp, 7031);
    EXPECT_EQ(m.SifraDokPrijemSir, 7032);
    EXPECT_EQ(m.IdGotovina, 1);
    EXPECT_EQ(m.IdKartica, 2);
    EXPECT_EQ(m.IdCekovi, 3);
    EXPECT_EQ(m.IdVirmanski, 4);
    EXPECT_EQ(m.IdBenefit, 7);
    EXPECT_EQ(m.IdVaucer, 8);
    EXPECT_EQ(m.IdVirmanParticipacija, 9);
    EXPECT_TRUE(m.GUID_SLANJA.empty());
    EXPECT_EQ(m.DatumSlanja, platform::DateTime());
    EXPECT_EQ(VlasnikSeta(m.cdsRazuniZaSlanjeTotal), "dm_slanje_prodajeAPI");

    // Names match exactly, but for the two looked up in upper case; the first of two
    // rows of one name counts; a missing name gives 0.
    Lokalno("UPDATE TIP_PLACANJA SET NAZIV = 'gotovina' WHERE IDPLACANJA = 1;"
            "DELETE FROM TIP_PLACANJA WHERE IDPLACANJA = 9;"
            "UPDATE TIP_PLACANJA SET NAZIV = 'BeNeFiT' WHERE IDPLACANJA = 7;"
            "INSERT INTO TIP_PLACANJA (IDPLACANJA, NAZIV) VALUES (20, 'Kartica');"
            "UPDATE JQ_FISKAL SET SIFRA_DOK_PRIJEM_SIR = NULL;");
    DataModule1->cdsfis.Close();  // the codes come from whatever row the settings hold
    const Tdm_slanje_prodajeAPI drugi(VlasnikModula::Kreator);
    EXPECT_EQ(drugi.IdGotovina, 0);
    EXPECT_EQ(drugi.IdVirmanParticipacija, 0);
    EXPECT_EQ(drugi.IdBenefit, 7);
    EXPECT_EQ(drugi.IdKartica, 2);
    EXPECT_EQ(drugi.SifraDokPrijemSir, 0);
    EXPECT_EQ(VlasnikSeta(drugi.cdsRazuniZaSlanjeTotal), "");
    EXPECT_TRUE(drugi.Osnovni->cdsTipPlacanja.Filtered());
    EXPECT_EQ(drugi.Osnovni->cdsTipPlacanja.Filter(), "naziv='Virman participacija'");
}

}  // namespace
}  // namespace test_moduli
