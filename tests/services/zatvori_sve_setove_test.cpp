/*
 * Tests ZatvoriSveSetove, which closes the datasets and connections of modules registered with
 * RegistrujModul. It calls the event-processing callback set by PostaviObraduDogadjaja before each
 * one and reports success, value and message in a result object. The fixture opens three datasets
 * but registers only prvi with the connection and drugi in a second module, so privatni must stay
 * open. TearDown clears the callback and unregisters both modules so the registry keeps no
 * pointers to members of a finished fixture.
 */
#include "services/zatvori_sve_setove.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/exception.h"
#include "services/moduli_aplikacije.h"
#include "support/services/baza_veresije.h"

namespace {

class ZatvoriSveSetoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto* set : {prvi.get(), drugi.get(), privatni.get()}) set->Open();
        b.konekcija.Open();
        // Each entry pairs a dataset with a connection, one side null, so the first module holds
        // one dataset and the shared connection.
        RegistrujModul(&prviModul_, "DataModule1", {{prvi.get(), nullptr}, {nullptr, &b.konekcija}});
        RegistrujModul(&drugiModul_, "Konekcije", {{drugi.get(), nullptr}});
    }
    void TearDown() override {
        PostaviObraduDogadjaja(nullptr);
        OdjaviModul(&prviModul_);
        OdjaviModul(&drugiModul_);
    }

    BazaVeresije b;
    // Members initialize in declaration order, so b exists before NoviSet reads b.konekcija here.
    std::unique_ptr<db::DataSet> prvi = NoviSet("cdsPrvi");
    std::unique_ptr<db::DataSet> drugi = NoviSet("cdsDrugi");
    std::unique_ptr<db::DataSet> privatni = NoviSet("cdsPrivatni");  // of a module that does not register

    std::unique_ptr<db::DataSet> NoviSet(const std::string& ime) {
        auto set = std::make_unique<db::DataSet>(b.konekcija, ime);
        set->SetSql("SELECT * FROM VERESIJA");
        return set;
    }

private:
    // The modules are keyed only by the addresses of these ints; their values are never read.
    int prviModul_ = 0;
    int drugiModul_ = 0;
};

TEST_F(ZatvoriSveSetoveTest, ClosesRegisteredDatasetsAndConnectionsProcessingEventsBeforeEach) {
    int obrade = 0;
    PostaviObraduDogadjaja([&obrade] { ++obrade; });

    const auto rezultat = ZatvoriSveSetove();
    EXPECT_TRUE(rezultat->DajUspeh());
    EXPECT_TRUE(rezultat->DajVrednost());
    EXPECT_EQ(rezultat->DajPoruku(), "");
    EXPECT_FALSE(prvi->Active());
    EXPECT_FALSE(drugi->Active());
    EXPECT_FALSE(b.konekcija.Connected());
    EXPECT_TRUE(privatni->Active());
    EXPECT_EQ(obrade, 5);  // three components, and one look past the end of each module
}

TEST_F(ZatvoriSveSetoveTest, ModuleGoneDuringTheWalkIsNotTouched) {
    auto prolazni = NoviSet("cdsProlazni");
    prolazni->Open();
    int prolazniModul = 0;
    // The same dataset is registered twice. The handler unregisters the module and destroys the
    // dataset after the first close, so the walk must not reach the second entry or the module's
    // later state.
    RegistrujModul(&prolazniModul, "Prolazni", {{prolazni.get(), nullptr}, {prolazni.get(), nullptr}});
    PostaviObraduDogadjaja([&] {
        // A handler run by the event processing destroys the module once its first
        // dataset was closed.
        if (prolazni && !prolazni->Active()) {
            OdjaviModul(&prolazniModul);
            prolazni.reset();
        }
    });
    EXPECT_TRUE(ZatvoriSveSetove()->DajUspeh());
    EXPECT_EQ(prolazni, nullptr);
    EXPECT_FALSE(prvi->Active());
    EXPECT_FALSE(drugi->Active());
}

TEST_F(ZatvoriSveSetoveTest, ErrorStopsTheWalkWithAFailedResult) {
    const struct {
        const char* opis;
        std::function<void()> baci;
        std::string poruka;
    } slucajevi[] = {
        {"project exception", [] { throw platform::Exception("prekinuto"); }, "prekinuto"},
        {"standard exception", [] { throw std::runtime_error("standardna"); }, "standardna"},
        {"anything else", [] { throw 42; }, "Nedefinisana greska"},
    };
    // Each case throws on the first callback, before anything is closed, so prvi stays active and
    // the same fixture serves all three. A non-exception type is reported as "Nedefinisana
    // greska", and DajVrednost of a failed result throws.
    for (const auto& slucaj : slucajevi) {
        SCOPED_TRACE(slucaj.opis);
        PostaviObraduDogadjaja(slucaj.baci);
        const auto rezultat = ZatvoriSveSetove();
        EXPECT_FALSE(rezultat->DajUspeh());
        EXPECT_EQ(rezultat->DajPoruku(), slucaj.poruka);
        EXPECT_THROW(rezultat->DajVrednost(), std::runtime_error);
        EXPECT_TRUE(prvi->Active());
    }
}

}  // namespace
