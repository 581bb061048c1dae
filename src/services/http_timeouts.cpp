/*
 * Keeps one process-wide set of timeouts behind a mutex; readers get a copy, so a later set never
 * alters a copy already taken.
 */
#include "services/http_timeouts.h"

#include <mutex>

namespace {

std::mutex timeoutsMutex;
HttpTimeouts timeouts;

}  // namespace

HttpTimeouts CurrentHttpTimeouts() {
    std::lock_guard lock(timeoutsMutex);
    return timeouts;
}

void SetHttpTimeouts(HttpTimeouts newTimeouts) {
    std::lock_guard lock(timeoutsMutex);
    timeouts = newTimeouts;
}
