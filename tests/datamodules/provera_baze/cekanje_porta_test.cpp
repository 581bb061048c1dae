// The wait for the central database server's port: at once when it answers; against a
// port that went away after start-up, the counted seconds 2, 4, ..., 30 in debug lines
// and the give-up after about 32 seconds, for the run and for the status query.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "datamodules/konekcije/konekcije.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "support/datamodules/prosledjivac.h"
#include "support/datamodules/sinhro_okruzenje.h"
#include "support/datamodules/sinhro_pomocnici.h"
#include "support/services.h"

namespace sinhro_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Sat = std::chrono::steady_clock;

TEST(CekanjePorta, OpenPortAnswersAtOnceWithoutALine) {
    SinhroOkruzenje o;
    o.shop.DebugMarker(true);
    o.NapraviModule();

    const auto pocetak = Sat::now();
    EXPECT_TRUE(DM_PROVERA_BAZE->CekajPortServera("1."));

    EXPECT_LT(Sat::now() - pocetak, std::chrono::seconds(1));
    EXPECT_THAT(o.shop.Log().Containing("Nema konekcije"), IsEmpty());
}

// The central database is reached through a port that closes once the modules are made.
class ZatvorenPort : public ::testing::Test {
protected:
    void SetUp() override {
        o.shop.SetDbx("bat_2006", "127.0.0.1/" + std::to_string(prosledjivac.Port()) + ":" + o.shop.Central().Path());
        NapraviBrojac(o, 1);
        o.DodajULog(Uvecanja(2, 1));
        o.NapraviModule();
        prosledjivac.Zaustavi();
        o.shop.DebugMarker(true);
    }

    // The waiting lines with their counted seconds, then the give-up line.
    void ProveriLinije(const std::string& prefiks) {
        const std::string centralna = Konekcije->Daljinska().DajKonekcioniString();
        EXPECT_EQ(centralna.rfind("localhost/" + std::to_string(prosledjivac.Port()) + ":", 0), 0u) << centralna;
        std::vector<std::string> ocekivane;
        for (int sekunde = 2; sekunde <= 30; sekunde += 2)
            ocekivane.push_back(prefiks + "Nema konekcije, cekam " + std::to_string(sekunde) +
                                " sekundi. Slanje jos nije u toku " + centralna);
        std::vector<std::string> linije;
        for (const std::string& linija : o.shop.Log().Containing("Nema konekcije")) {
            // date - time - level - text + " " + date and time
            const auto tekst = linija.find(" - Critical - ");
            ASSERT_NE(tekst, std::string::npos) << linija;
            linije.push_back(linija.substr(tekst + 14));
        }
        ASSERT_THAT(linije, SizeIs(ocekivane.size() + 1));
        for (std::size_t i = 0; i < ocekivane.size(); ++i) EXPECT_EQ(linije[i].rfind(ocekivane[i] + " ", 0), 0u) << linije[i];
        EXPECT_EQ(linije.back().rfind("Nema konekcije vise od 30 sekundi, odustajem. ", 0), 0u) << linije.back();
    }

    SinhroOkruzenje o;
    Prosledjivac prosledjivac{std::stoi(test_support::Services().fbPort)};
};

TEST_F(ZatvorenPort, RunGivesUpAfterAbout32SecondsWithoutTouchingTheDatabases) {
    const auto pocetak = Sat::now();
    EXPECT_FALSE(DM_PROVERA_BAZE->NovaSinhro(nullptr));
    const auto trajanje = Sat::now() - pocetak;

    EXPECT_GE(trajanje, std::chrono::seconds(30));
    EXPECT_LT(trajanje, std::chrono::seconds(40));
    ProveriLinije("1.");
    EXPECT_EQ(o.IdRead(), 1);
    EXPECT_EQ(Brojaci(o), std::vector<std::string>{"0"});
}

TEST_F(ZatvorenPort, StatusQueryReportsTheGiveUpAlone) {
    const auto stanje = DM_PROVERA_BAZE->Stanje();

    EXPECT_EQ(stanje, (std::map<std::string, std::string>{{"greska", "Nema konekcije vise od 30 sekundi, odustajem."}}));
    ProveriLinije("2.");
}

}  // namespace
}  // namespace sinhro_test
