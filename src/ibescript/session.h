#pragma once
// The process's one script connection, and the lock that lets one call of the library
// run at a time: every exported function holds it for its whole call.
#include <memory>
#include <mutex>
#include <string_view>

#include "db/connection.h"

namespace ibescript {

class Session {
public:
    static Session& Instance();

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

    // With the lock held. Opens a connection from the connect text in place of the
    // current one, which is closed first. Throws ScriptError or platform::DatabaseError.
    void Open(std::string_view connectText);
    void Close();
    db::Connection* Connection() { return connection_.get(); }

private:
    Session() = default;

    std::mutex mutex_;
    std::unique_ptr<db::Connection> connection_;
};

}  // namespace ibescript
