#pragma once
// What the statements and datasets of this library reach inside a Connection. The
// caller holds the connection's lock for every call.
#include <cstdint>

#include "db/connection.h"
#include "db/fb/fb_owned.h"

namespace db {

// Something bound to the attachment that must end before it detaches: an open cursor.
class AttachmentUser {
public:
    virtual ~AttachmentUser() = default;
    virtual void Abandon() noexcept = 0;
};

// A transaction that only reads is one the server starts and ends without writing
// anything to the database file; one that may write costs a forced write to end.
enum class TransactionAccess { ReadWrite, ReadOnly };

struct ConnectionAccess {
    static Firebird::IAttachment* Attachment(Connection& connection);  // attaches when closed
    static Firebird::ITransaction* ActiveTransaction(Connection& connection);  // null when none
    static fb::Owned<Firebird::ITransaction> BeginTransaction(
        Connection& connection, TransactionAccess access,
        Connection::LockConflict onLockConflict = Connection::LockConflict::Wait);
    // Connection::StartTransaction() with the access given: the connection's statements
    // then run in it until Commit() or Rollback().
    static void StartTransaction(Connection& connection, TransactionAccess access,
                                 Connection::LockConflict onLockConflict = Connection::LockConflict::Wait);
    // Changes with every new attachment: a statement prepared under another is stale.
    static std::uint64_t Generation(const Connection& connection);
    static void Register(Connection& connection, AttachmentUser* user);
    static void Unregister(Connection& connection, AttachmentUser* user);
};

}  // namespace db
