#include "platform/curl_transfer.h"

#include <mutex>
#include <string>

#include "platform/stall_watch.h"

namespace platform {
namespace {

// curl's global set-up is not safe to race with the first transfers of other threads.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw CurlError("the transfer library cannot be initialised");
    });
}

struct Progress {
    StallWatch watch;
    bool stalled = false;
};

// Called by curl at least once a second and whenever bytes move.
int WatchProgress(void* data, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto* progress = static_cast<Progress*>(data);
    progress->stalled = progress->watch.Stalled(received + sent);
    return progress->stalled ? 1 : 0;
}

}  // namespace

void CheckCurl(CURLcode code) {
    if (code != CURLE_OK) throw CurlError(curl_easy_strerror(code));
}

CurlTransfer::CurlTransfer() : easy_(nullptr, &curl_easy_cleanup) {
    InitCurlOnce();
    easy_.reset(curl_easy_init());
    if (!easy_) throw CurlError("the transfer client cannot be created");
    // Time-outs without SIGALRM, which would hit an arbitrary thread; no proxy from the
    // environment: the peers are reached directly.
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_NOPROXY, "*");
    Set(CURLOPT_ERRORBUFFER, errorText_);
}

void CurlTransfer::Perform(const TransferLimits& limits) {
    Progress progress{StallWatch(limits.stalled)};
    Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    Set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    Set(CURLOPT_XFERINFOFUNCTION, &WatchProgress);
    Set(CURLOPT_XFERINFODATA, &progress);
    Set(CURLOPT_NOPROGRESS, 0L);
    errorText_[0] = '\0';

    const CURLcode code = curl_easy_perform(easy_.get());
    // The watch ends with this call; the handle must not point at it any more.
    curl_easy_setopt(easy_.get(), CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(easy_.get(), CURLOPT_XFERINFODATA, nullptr);

    if (progress.stalled)
        throw CurlError("Operation timed out: nothing moved for " + std::to_string(limits.stalled.count()) + " ms");
    // curl times out in its own clock, so the time taken cannot tell the deadline from the
    // connect limit; the connection can: once it stood, only the deadline was left.
    if (code == CURLE_OPERATION_TIMEDOUT && (Connected() || limits.total <= limits.connect))
        throw CurlError("Operation timed out: not finished within " + std::to_string(limits.total.count()) + " ms");
    if (code != CURLE_OK) throw CurlError(errorText_[0] ? errorText_ : curl_easy_strerror(code));
}

bool CurlTransfer::Connected() const {
    curl_off_t connectTime = 0;
    return curl_easy_getinfo(easy_.get(), CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0;
}

long CurlTransfer::ResponseCode() const {
    long code = 0;
    CheckCurl(curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &code));
    return code;
}

}  // namespace platform
