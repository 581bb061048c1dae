#pragma once
// The error family that the system's handlers tell apart from standard exceptions:
// `Exception` carries a message and deliberately does not derive from std::exception,
// so a handler for one never swallows the other.
#include <string>

namespace platform {

class Exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    virtual ~Exception() = default;
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;

    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// An error reported by the database server or client library, with the server's text.
class DatabaseError : public Exception {
public:
    explicit DatabaseError(std::string message, int sqlCode = 0)
        : Exception(std::move(message)), sqlCode_(sqlCode) {}
    int SqlCode() const { return sqlCode_; }

private:
    int sqlCode_;
};

// A silent abort: ends the current operation without an error to report.
class Abort : public Exception {
public:
    Abort() : Exception("Operation aborted") {}
};

// Text that is not a number, a date or another value of the expected kind.
class ConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file or folder that cannot be read or written.
class FileError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace platform
