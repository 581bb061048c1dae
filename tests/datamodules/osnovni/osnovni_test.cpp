// The basic module: new batch GUIDs, the sum of a batch and the datasets it opens.
#include <set>
#include <string>

#include "support/datamodules/moduli.h"
#include "datamodules/osnovni/osnovni.h"
#include "services/moduli_aplikacije.h"

namespace test_moduli {
namespace {

using OsnovniTest = ModuliTest;

// Only the version, system and fiscal datasets open at creation. An application-owned instance
// registers "DM_osnovni" as the owner of its datasets, while a creator-owned instance registers no
// owner name.
TEST_F(OsnovniTest, CreationOpensTheVersionSwitchAndDefaultWarehouseOnly) {
    TDM_osnovni osnovni(VlasnikModula::Aplikacija);
    EXPECT_TRUE(osnovni.cdsVerzija.Active());
    EXPECT_TRUE(osnovni.cdsSystemMP.Active());
    EXPECT_TRUE(osnovni.cdsJqFiskal.Active());
    EXPECT_FALSE(osnovni.cdsTipPlacanja.Active());
    EXPECT_FALSE(osnovni.cdsIznosGuidSlanja.Active());
    EXPECT_EQ(osnovni.cdsSystemMP.FieldByName("PREBACI_KONTROLNI_PAZAR").AsInteger(), 0);
    EXPECT_EQ(osnovni.cdsJqFiskal.FieldByName("DEF_MP_MG").AsInteger(), 12);
    EXPECT_EQ(VlasnikSeta(osnovni.cdsTipPlacanja), "DM_osnovni");
    TDM_osnovni privatni(VlasnikModula::Kreator);
    EXPECT_EQ(VlasnikSeta(privatni.cdsTipPlacanja), "");
}

TEST_F(OsnovniTest, AFailingDatasetIsLoggedAndTheCreationGoesOn) {
    // Without SYSTEM_MP, both cdsSystemMP and cdsJqFiskal stay closed, yet cdsVerzija opens. The
    // creation logs one Critical line and does not throw.
    O().Local().RunSql("DROP TABLE SYSTEM_MP; COMMIT;");
    const std::size_t oznaka = O().Log().Mark();
    TDM_osnovni osnovni(VlasnikModula::Kreator);
    EXPECT_TRUE(osnovni.cdsVerzija.Active());
    EXPECT_FALSE(osnovni.cdsSystemMP.Active());
    EXPECT_FALSE(osnovni.cdsJqFiskal.Active());
    const auto linije = O().Log().Entries(oznaka);
    ASSERT_EQ(linije.size(), 1u);
    EXPECT_EQ(linije[0].level, "Critical");
    EXPECT_EQ(linije[0].text.rfind("TDM_osnovni::DataModuleCreate greska: ", 0), 0u) << linije[0].text;
}

// Each GUID is 36 characters long, and the three GUIDs are distinct.
TEST_F(OsnovniTest, EveryGuidIsNewAndABatchSumsItsReceiptLinesExactly) {
    TDM_osnovni osnovni(VlasnikModula::Kreator);
    std::set<std::string> guidovi;
    for (int i = 0; i < 3; ++i) {
        const std::string guid = osnovni.NoviGuid();
        EXPECT_EQ(guid.size(), 36u) << guid;
        guidovi.insert(guid);
    }
    EXPECT_EQ(guidovi.size(), 3u);

    const struct {
        const char* guid;
        std::int64_t desetHiljaditi;
    } slucajevi[] = {
        {"3F2504E0-4F89-11D3-9A0C-0305E82C3301", 16604950},  // 1250.5 + 99.99 + 310.005
        {"NEMA-TAKVOG", 0},
        {"", 0},
    };
    for (const auto& s : slucajevi) {
        SCOPED_TRACE(s.guid);
        EXPECT_EQ(osnovni.IznosGuidSlanja(s.guid).DesetHiljaditi(), s.desetHiljaditi);
    }
}

}  // namespace
}  // namespace test_moduli
