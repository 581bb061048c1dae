#pragma once
// A program a test starts detached is adopted by init, so a test that is killed (the test
// runner's time-out) would leave it running for good, slowing every test after it. This
// shell text, run beside the program, stops it once the test is gone; it ends with the
// program too, and signals nothing then. `target` is what kill takes: a pid, "$m", or a
// process group as "-<group>".
#include <sys/types.h>

#include <string>

namespace test_support {

inline std::string StopWhenTestIsGone(pid_t test, const std::string& target) {
    const std::string t = std::to_string(test);
    return "( while kill -0 " + t + " && kill -0 " + target + "; do sleep 1; done 2>/dev/null; kill -0 " + t +
           " 2>/dev/null || kill " + target + " ) </dev/null >/dev/null 2>&1";
}

}  // namespace test_support
