#pragma once
// The Firebird client library's entry points, and the status holder every call of its
// OO API reports into. Check() turns a reported error into platform::DatabaseError
// carrying the server's own text and SQLCODE.
#include <firebird/Interface.h>

#include <string>

namespace db::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();

class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* get() { return &wrapper_; }
    bool Failed() const;
    // Throws the reported error, if any, and clears it.
    void Check();
    // The reported error's text, and clears it; empty when none.
    std::string TakeMessage();

private:
    Firebird::IStatus* status_;
    Firebird::CheckStatusWrapper wrapper_;
};

}  // namespace db::fb
