// The server log's high-water mark: the highest id above the position, else the log
// generator's value; -1 or 0 when a query fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "datamodules/provera_baze/dm_provera_baze.h"
#include "support/datamodules/sinhro_okruzenje.h"
#include "support/datamodules/sinhro_pomocnici.h"

namespace sinhro_test {
namespace {

using ::testing::SizeIs;

// Every case starts from a server log with ids 1 to 5 and a generator at 7. Because the two values
// differ, the result shows which source was used.
class MaxSinhroTest : public ::testing::Test {
protected:
    void SetUp() override {
        o.DodajULog(Uvecanja(2, 4));  // ids 1..5
        o.Izvrsi(o.VezaSinhro(), "ALTER SEQUENCE gen_sin_log_id RESTART WITH 7");
    }

    SinhroOkruzenje o;
};

TEST_F(MaxSinhroTest, HighestIdAboveThePositionElseTheGenerator) {
    o.NapraviModule();
    // Every position below 5, including -1 and 0, has id 5 above it and gives 5. Positions 5 and
    // 10 have no id above them, so the generator's 7 is returned.
    const std::pair<std::int64_t, std::int64_t> slucajevi[] = {{-1, 5}, {0, 5}, {3, 5}, {4, 5}, {5, 7}, {10, 7}};
    for (const auto& [pozicija, ocekivano] : slucajevi)
        EXPECT_EQ(DM_PROVERA_BAZE->MaxSinhroDaljinska(pozicija), ocekivano) << pozicija;
}

TEST_F(MaxSinhroTest, PositionsBeyond32BitsAreCompared) {
    // Moves the ids past 32 bits, to 5000000001 to 5000000005, so the comparison with the position
    // must be made on 64-bit values.
    o.Izvrsi(o.VezaSinhro(), "UPDATE SIN_LOG SET ID = ID + 5000000000");
    o.Izvrsi(o.VezaSinhro(), "ALTER SEQUENCE gen_sin_log_id RESTART WITH 5000000007");
    o.NapraviModule();
    const std::pair<std::int64_t, std::int64_t> slucajevi[] = {
        {0, 5000000005}, {5000000003, 5000000005}, {5000000005, 5000000007}};
    for (const auto& [pozicija, ocekivano] : slucajevi)
        EXPECT_EQ(DM_PROVERA_BAZE->MaxSinhroDaljinska(pozicija), ocekivano) << pozicija;
}

TEST_F(MaxSinhroTest, UnreadableLogGivesMinusOne) {
    // With SIN_LOG gone, the highest-id query fails, giving -1 and exactly one Critical line.
    o.Izvrsi(o.VezaSinhro(), "DROP TABLE SIN_LOG");
    o.NapraviModule();

    EXPECT_EQ(DM_PROVERA_BAZE->MaxSinhroDaljinska(0), -1);
    EXPECT_THAT(o.shop.Log().Containing(" - Critical - TDM_PROVERA_BAZE::MaxSinhroDaljinska Greska:"), SizeIs(1));
}

TEST_F(MaxSinhroTest, UnreadableGeneratorGivesZero) {
    o.Izvrsi(o.VezaSinhro(), "DROP TRIGGER SIN_LOG_BI");
    o.Izvrsi(o.VezaSinhro(), "DROP SEQUENCE gen_sin_log_id");
    o.NapraviModule();

    // Position 5 has no id above it, so the generator is read. With the sequence dropped that read
    // fails, giving 0 and one Critical line.
    EXPECT_EQ(DM_PROVERA_BAZE->MaxSinhroDaljinska(5), 0);
    EXPECT_THAT(o.shop.Log().Containing(" - Critical - TDM_PROVERA_BAZE::MaxSinhroDaljinska Greska:"), SizeIs(1));
}

}  // namespace
}  // namespace sinhro_test
