#pragma once
// The connections this process holds for its work. The connection refresh of the main
// window ends idle attachments of this program on the local database; an attachment
// that belongs to a registered connection is never among them, since its owner may use
// it again at any moment.
#include <cstdint>
#include <vector>

namespace db {
class Connection;
}  // namespace db

// Registers the connection for as long as the object lives.
class ConnectionInUse {
public:
    explicit ConnectionInUse(db::Connection& connection);
    ~ConnectionInUse();
    ConnectionInUse(const ConnectionInUse&) = delete;
    ConnectionInUse& operator=(const ConnectionInUse&) = delete;

private:
    db::Connection& connection_;
};

// The attachment ids of the registered connections that are open now. A connection
// busy on another thread is waited for; one whose id cannot be read (the server
// dropped it) is left out.
std::vector<std::int64_t> AttachmentsInUse();
