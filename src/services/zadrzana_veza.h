#pragma once
// While an object of this class lives, THelper's POSTs on this thread go over one
// connection kept alive from one to the next instead of a new connection each; it
// closes when the object goes. Meant for a burst of requests that only ask: libcurl
// sends a request again on a new connection when the kept one turns out closed before
// any reply came.
#include <memory>

namespace platform {
class CurlTransfer;
}  // namespace platform

class ZadrzanaHttpVeza {
public:
    ZadrzanaHttpVeza();
    ~ZadrzanaHttpVeza();
    ZadrzanaHttpVeza(const ZadrzanaHttpVeza&) = delete;
    ZadrzanaHttpVeza& operator=(const ZadrzanaHttpVeza&) = delete;

    // The transfer this thread keeps, or nullptr.
    static platform::CurlTransfer* Tekuca();

private:
    std::unique_ptr<platform::CurlTransfer> prenos_;
    platform::CurlTransfer* prethodna_;
};
