// The main thread of a run without a window.
#include "platform/headless_main_thread.h"

#include "support/platform/main_thread_contract.h"

namespace platform_test {
namespace {

std::unique_ptr<platform::MainThread> MakeHeadless() { return std::make_unique<platform::HeadlessMainThread>(); }

INSTANTIATE_TEST_SUITE_P(Headless, MainThreadContract,
                         ::testing::Values(MainThreadKind{"HeadlessMainThread", &MakeHeadless}));

}  // namespace
}  // namespace platform_test
