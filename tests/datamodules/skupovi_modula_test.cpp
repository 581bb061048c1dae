// A module's list of datasets: their statements, and the registration that the
// close-all walks.
#include <gtest/gtest.h>

#include "datamodules/skupovi_modula.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "services/moduli_aplikacije.h"

namespace test_moduli {
namespace {

// A module as the data modules are built: a connection and datasets, then the list.
struct Modul {
    explicit Modul(VlasnikModula vlasnik) : prvi(veza, "prvi"), drugi(veza, "drugi"), vlasnik_(vlasnik) {
        PripremiSkupove(this, "Modul", vlasnik_, {&veza}, {{prvi, "select 1 from A"}, {drugi, nullptr}});
    }
    ~Modul() { OdjaviSkupove(this, vlasnik_); }
    db::Connection veza{db::ConnectionParams{}};  // never opened
    db::DataSet prvi, drugi;
    VlasnikModula vlasnik_;
};

TEST(SkupoviModula, TheListGivesTheStatementsAndOnlyTheApplicationsModuleRegistersItUntilItGoes) {
    struct Slucaj {
        VlasnikModula vlasnik;
        const char* vlasnikSeta;
    };
    for (const Slucaj slucaj : {Slucaj{VlasnikModula::Aplikacija, "Modul"}, Slucaj{VlasnikModula::Kreator, ""}}) {
        SCOPED_TRACE(slucaj.vlasnikSeta);
        {
            Modul modul(slucaj.vlasnik);
            EXPECT_EQ(modul.prvi.Sql(), "select 1 from A");
            EXPECT_EQ(modul.drugi.Sql(), "") << "a dataset without a statement keeps none";
            EXPECT_EQ(VlasnikSeta(modul.prvi), slucaj.vlasnikSeta);
            EXPECT_EQ(VlasnikSeta(modul.drugi), slucaj.vlasnikSeta);
            if (slucaj.vlasnik == VlasnikModula::Aplikacija) {
                const auto moduli = RegistrovaniModuli();
                ASSERT_EQ(moduli.size(), 1u);
                // The connections first, then the datasets in the list's order.
                EXPECT_EQ(KomponentaModulaNa(moduli[0], 0)->konekcija, &modul.veza);
                EXPECT_EQ(KomponentaModulaNa(moduli[0], 1)->dataSet, &modul.prvi);
                EXPECT_EQ(KomponentaModulaNa(moduli[0], 2)->dataSet, &modul.drugi);
                EXPECT_FALSE(KomponentaModulaNa(moduli[0], 3).has_value());
            } else {
                EXPECT_TRUE(RegistrovaniModuli().empty());
            }
        }
        EXPECT_TRUE(RegistrovaniModuli().empty());
    }
}

}  // namespace
}  // namespace test_moduli
