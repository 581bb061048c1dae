/*
 * Installs a reporter that appends "where: text" to a list under a mutex, and passes nullptr to
 * the setter on destruction. Sorted returns an ordered copy, so a test can compare reports from
 * several threads whatever order they arrived in.
 */
#pragma once
// Collects what reaches the last-resort reporter during one test, and puts the
// standard reporter back afterwards.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/last_resort.h"

namespace platform_test {

class ReporterCapture {
public:
    ReporterCapture() {
        // The reporter holds this object's address, so copying is deleted: a copy would receive
        // nothing.
        platform::SetLastResortReporter([this](std::string_view where, std::string_view text) {
            // Reports can come from any thread at once.
            const std::lock_guard<std::mutex> lock(mutex_);
            reports_.push_back(std::string(where) + ": " + std::string(text));
        });
    }
    ~ReporterCapture() { platform::SetLastResortReporter(nullptr); }
    ReporterCapture(const ReporterCapture&) = delete;
    ReporterCapture& operator=(const ReporterCapture&) = delete;

    // The copy is taken under the lock and sorted outside the live list.
    std::vector<std::string> Sorted() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        auto copy = reports_;
        std::sort(copy.begin(), copy.end());
        return copy;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> reports_;
};

}  // namespace platform_test
