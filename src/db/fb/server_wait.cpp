/*
 * Ends the bound started at construction and turns a cut call into an error that names the
 * operation, the time-out and the client's own message.
 */
#include "db/fb/server_wait.h"

#include "db/connect_timeout.h"
#include "platform/exception.h"

namespace db::fb {

ServerWait::ServerWait() : deadline_(ConnectTimeout()) {}

void ServerWait::Check(Status& status, const std::string& what) {
    if (!End()) {
        status.Check();
        return;
    }
    const std::string client = status.TakeMessage();
    throw platform::DatabaseError(what + ": no answer from the server within " +
                                  std::to_string(ConnectTimeout().count()) + " s" +
                                  (client.empty() ? std::string() : " (" + client + ")"));
}

}  // namespace db::fb
