/*
 * Sets up and tears down the three global data modules over a fresh shop for the module tests.
 * SetUp makes the shop first, without the central service, and then the modules with owner
 * Kreator. TearDown removes the modules before the shop and resets the warehouse code and the
 * database id, so each test starts from the same globals.
 */
#include "support/datamodules/moduli.h"

#include <unistd.h>

#include <array>
#include <iostream>

#include "datamodules/data_module1/data_module1.h"
#include "datamodules/konekcije/konekcije.h"
#include "datamodules/provera_baze/dm_provera_baze.h"
#include "db/statement.h"
#include "services/globalne_vrednosti.h"

namespace test_moduli {

void NapraviGlobalneModule(VlasnikModula vlasnik) {
    DataModule1 = std::make_unique<TDataModule1>(vlasnik);
    Konekcije = std::make_unique<TKonekcije>(vlasnik);
    DM_PROVERA_BAZE = std::make_unique<TDM_PROVERA_BAZE>(vlasnik);
    // Both globals are set after the modules are made; ModuliTest's TearDown puts them back to 0.
    SIFRA_MAGACINA = 12;
    IDBAZE = 12;
}

void UkloniGlobalneModule() {
    // Destroyed in the reverse of their order of creation.
    DM_PROVERA_BAZE.reset();
    Konekcije.reset();
    DataModule1.reset();
}

void ModuliTest::SetUp() {
    shop_ = std::make_unique<test_support::Shop>(test_support::ShopOptions{.centralService = false});
    NapraviGlobalneModule(VlasnikModula::Kreator);
}

void ModuliTest::TearDown() {
    // A failed test shows what the modules wrote into the log.
    if (HasFailure())
        for (const auto& linija : shop_->Log().Lines()) std::cerr << linija << "\n";
    UkloniGlobalneModule();
    SIFRA_MAGACINA = 0;
    IDBAZE = 0;
    shop_.reset();
}

std::int64_t ModuliTest::NaseKonekcije(db::Connection& konekcija) {
    std::array<char, 4096> putanja{};
    // readlink does not terminate the path, so the length it returns bounds the string built
    // below; the buffer keeps one byte spare.
    const ssize_t duzina = readlink("/proc/self/exe", putanja.data(), putanja.size() - 1);
    db::Statement brojanje(konekcija,
                           "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PROCESS = :prog");
    brojanje.ParamByName("prog").SetAsString(std::string(putanja.data(), static_cast<std::size_t>(duzina)));
    brojanje.Open();
    return brojanje.Field(0).AsInt64();
}

}  // namespace test_moduli
