#pragma once
// The three global data modules (DataModule1, Konekcije, DM_PROVERA_BAZE) made as the
// program's start-up makes them, for the shop with warehouse code 12 and database id 12,
// and a test fixture that makes them over a fresh shop.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "datamodules/vlasnik_modula.h"
#include "support/shop.h"

namespace db {
class Connection;
}  // namespace db

namespace test_moduli {

// Makes them in the start-up's order; UkloniGlobalneModule destroys them in reverse.
void NapraviGlobalneModule(VlasnikModula vlasnik);
void UkloniGlobalneModule();

class ModuliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    test_support::Shop& O() { return *shop_; }
    // This test program's attachments to a database, counted over the connection.
    static std::int64_t NaseKonekcije(db::Connection& konekcija);

    std::unique_ptr<test_support::Shop> shop_;
};

}  // namespace test_moduli
