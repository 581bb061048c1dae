// A suite whose set-up fails runs none of its tests: the run must count as failed, not
// as skipped (the program is registered as expected to fail).
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class SuiteWhoseSetUpFails : public ::testing::Test {
protected:
    static void SetUpTestSuite() { throw std::runtime_error("the suite's server did not start"); }
};

TEST_F(SuiteWhoseSetUpFails, ItsTestsCountAsFailedNotSkipped) { SUCCEED(); }

}  // namespace
