/*
 * Holds one process-wide reporter behind a mutex and runs guarded callbacks. RunGuarded catches
 * anything that escapes fn and turns it into text. Report then hands that text to the reporter, or
 * to standard error when none is set, and swallows any further error.
 */
#include "platform/last_resort.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/caught_error.h"

namespace platform {
namespace {

std::mutex reporterMutex;
std::shared_ptr<const LastResortReporter> reporter;

void Report(std::string_view where, const std::string& text) noexcept {
    try {
        std::shared_ptr<const LastResortReporter> current;
        {
            const std::lock_guard<std::mutex> lock(reporterMutex);
            // The pointer is copied under the lock and called outside it. This keeps the old
            // reporter alive while it runs even if it is replaced meanwhile. It also means a
            // reporter that calls SetLastResortReporter does not deadlock.
            current = reporter;
        }
        // An empty function counts as no reporter.
        if (current && *current) {
            (*current)(where, text);
            return;
        }
        std::fprintf(stderr, "Uncaught error in %.*s: %s\n", static_cast<int>(where.size()), where.data(),
                     text.c_str());
    } catch (...) {
    }
}

}  // namespace

void SetLastResortReporter(LastResortReporter newReporter) {
    // The reporter is built before the lock is taken, so the allocation stays outside the mutex.
    auto shared = std::make_shared<const LastResortReporter>(std::move(newReporter));
    const std::lock_guard<std::mutex> lock(reporterMutex);
    reporter = std::move(shared);
}

void RunGuarded(std::string_view where, const std::function<void()>& fn) noexcept {
    try {
        fn();
    } catch (...) {
        std::string text;
        try {
            text = DescribeCurrentError().TextOr("unknown error");
        } catch (...) {
            text = "unknown error";
        }
        Report(where, text);
    }
}

}  // namespace platform
