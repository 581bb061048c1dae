#pragma once
// A script that cannot be read or run as written, or an exception that a block raised.
#include "platform/exception.h"

namespace ibescript {

class ScriptError : public platform::Exception {
public:
    using Exception::Exception;
};

}  // namespace ibescript
