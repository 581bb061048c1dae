/*
 * Turns a caught error into a kind and a text. DescribeError rethrows the stored error so that the
 * catch clauses pick the kind, and TextOr and Described build messages from that pair.
 */
#include "platform/caught_error.h"

#include "platform/exception.h"

namespace platform {

std::string CaughtError::TextOr(std::string_view otherwise) const {
    return kind == ErrorKind::Other ? std::string(otherwise) : text;
}

std::string CaughtError::Described(std::string_view exceptionPrefix, std::string_view standardPrefix,
                                   std::string_view other) const {
    switch (kind) {
    case ErrorKind::Exception:
        return std::string(exceptionPrefix) + text;
    case ErrorKind::Standard:
        return std::string(standardPrefix) + text;
    case ErrorKind::Other:
        break;
    }
    return std::string(other);
}

// Clauses are tried in order, so an error that matches both the platform's Exception and
// std::exception is reported as Exception.
CaughtError DescribeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return {ErrorKind::Exception, e.Message()};
    } catch (const std::exception& e) {
        return {ErrorKind::Standard, e.what()};
    } catch (...) {
        return {ErrorKind::Other, ""};
    }
}

CaughtError DescribeCurrentError() { return DescribeError(std::current_exception()); }

}  // namespace platform
