#pragma once
// An error of the transfer library (HTTP, FTP), carrying the client's own text like any
// platform error, so callers report it through their ordinary Exception clause.
#include "platform/exception.h"

namespace platform {

class CurlError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace platform
