#pragma once
// The three kinds of caught errors that the system's handlers tell apart, in the order
// in which they catch them: the platform's Exception, a standard exception, anything
// else. Each handler's text comes from the kind's own clause, so one description serves
// them all.
#include <exception>
#include <string>
#include <string_view>

namespace platform {

enum class ErrorKind { Exception = 0, Standard = 1, Other = 2 };

struct CaughtError {
    ErrorKind kind = ErrorKind::Other;
    std::string text;  // the Exception's message or the standard exception's description; "" for Other

    // text, or otherwise for an error of no known kind.
    std::string TextOr(std::string_view otherwise) const;
    // The prefix of the kind followed by text, or other alone for an error of no known kind.
    std::string Described(std::string_view exceptionPrefix, std::string_view standardPrefix,
                          std::string_view other) const;
};

CaughtError DescribeError(std::exception_ptr error);
// Inside a catch block: the error being handled.
CaughtError DescribeCurrentError();

}  // namespace platform
