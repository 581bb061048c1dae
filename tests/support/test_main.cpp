// Every test program's main. GoogleTest reports the tests of a suite whose set-up failed
// (a broker node that did not start) as skipped, and ctest counts a skipped test as not
// failed: such a test would pass unrun. Here it fails, with the set-up's error above it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class SuiteSetUpFailureFailsItsTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        if (suite != nullptr && suite->ad_hoc_test_result().Failed())
            ADD_FAILURE() << test.test_suite_name() << " could not be set up, so " << test.name()
                          << " did not run";
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SuiteSetUpFailureFailsItsTests);
    return RUN_ALL_TESTS();
}
