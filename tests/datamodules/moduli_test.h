#pragma once
// Tests with the three global data modules made over a fresh installation, as the
// program's start-up makes them, for the shop with warehouse code 12 and database id 12.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "datamodules/okolina.h"

namespace db {
class Connection;
}  // namespace db

namespace test_moduli {

class ModuliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Okolina& O() { return *okolina_; }
    // This test program's attachments to a database, counted over the connection.
    static std::int64_t NaseKonekcije(db::Connection& konekcija);

    std::unique_ptr<Okolina> okolina_;
};

}  // namespace test_moduli
