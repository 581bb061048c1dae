#pragma once
// Errors of the JSON layer. They belong to the platform's Exception family, so the
// system's handlers report them with the same clause as any other platform error.
#include <string>

#include "platform/exception.h"

namespace json {

// A text that is not exactly one JSON value (empty, truncated, trailing text, nested too deep).
class ParseError : public platform::Exception {
public:
    using Exception::Exception;
};

// A lookup by name that found no member of that name.
class MissingMember : public platform::Exception {
public:
    using Exception::Exception;
};

// A value of another JSON kind than the one asked for.
class WrongType : public platform::Exception {
public:
    using Exception::Exception;
};

}  // namespace json
