#include "ibescript/session.h"

#include "ibescript/connect_text.h"

namespace ibescript {

Session& Session::Instance() {
    // Never destroyed: a connection must not be closed while the process exits and the
    // client library may already be going away.
    static Session* const session = new Session();
    return *session;
}

void Session::Open(std::string_view connectText) {
    Close();
    auto connection = std::make_unique<db::Connection>(ParseConnectText(connectText));
    connection->Open();
    connection_ = std::move(connection);
}

void Session::Close() {
    if (connection_) connection_->Close();
    connection_.reset();
}

}  // namespace ibescript
