#pragma once
// One transfer of libcurl (HTTP or FTP): owns the easy handle, bounds how long the
// transfer may take and turns every failure into a CurlError with the client's own text.
// The caller sets the protocol's options through Set, then calls Perform once.
#include <curl/curl.h>

#include <chrono>
#include <memory>

#include "platform/curl_error.h"

namespace platform {

// How long a transfer may wait for its connection, may go on with no byte moving either
// way, and may take in all. Without them a silent or trickling peer holds the calling
// thread for ever.
struct TransferLimits {
    std::chrono::milliseconds connect;
    std::chrono::milliseconds stalled;
    std::chrono::milliseconds total;
};

// Throws CurlError with the library's text for anything but CURLE_OK.
void CheckCurl(CURLcode code);

class CurlTransfer {
public:
    CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    template <typename Value>
    void Set(CURLoption option, Value value) {
        CheckCurl(curl_easy_setopt(easy_.get(), option, value));
    }

    // Runs the transfer within the limits. A stalled or overdue transfer fails with a
    // text that names the limit; any other failure with the client's own text.
    void Perform(const TransferLimits& limits);

    // The last reply code of the server (HTTP status, FTP reply).
    long ResponseCode() const;

private:
    bool Connected() const;

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy_;
    char errorText_[CURL_ERROR_SIZE] = {};
};

}  // namespace platform
