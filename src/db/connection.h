#pragma once
// One attachment to a Firebird database. It opens on first use (or by Open()), and
// every statement commits on its own unless StartTransaction() began a transaction,
// which then holds all work until Commit() or Rollback(). The server sees this
// executable's full path as the attachment's process, so the monitoring tables tell
// our attachments apart. One lock guards the attachment: statements and datasets of
// several threads take turns, each call as a whole.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "db/connection_params.h"

namespace db {

class Connection {
public:
    explicit Connection(ConnectionParams parameters);
    ~Connection();  // closes, rolling back an open transaction
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionParams& Parameters() const;
    // Takes effect at the next opening.
    void SetParameters(ConnectionParams parameters);

    // Throws platform::DatabaseError with the server's text; the password never
    // appears in it.
    void Open();
    bool Connected() const;
    // Rolls back an open transaction, ends open cursors and detaches. Never throws:
    // an attachment the server already dropped is simply let go. Open() or the next
    // use attaches again.
    void Close();

    // How a statement of a transaction meets a row that another transaction changed and
    // has not yet committed: it waits (30 s at most), or it fails at once, leaving the
    // transaction's earlier work in place.
    enum class LockConflict { Wait, Fail };
    // Throws platform::DatabaseError when a transaction is already active.
    void StartTransaction(LockConflict onLockConflict = LockConflict::Wait);
    bool InTransaction() const;
    void Commit();    // nothing to do without a transaction
    void Rollback();  // nothing to do without a transaction

    // Whether the attachment still answers: false when it is closed, or when the server
    // ended it or the network dropped it (it then stays unusable until Close()). Never
    // throws.
    bool Ping();

    // The database file the server has open for this attachment (as MON$DATABASE_NAME
    // gives it), in the server's own spelling: one file reached by an alias, a link or
    // another spelling of its path reports one name. Asked once per attachment.
    std::string DatabaseFile();

    // The server's number of this attachment (CURRENT_CONNECTION, MON$ATTACHMENT_ID).
    std::int64_t AttachmentId();

    // Held by every call of a statement or dataset on this connection; a caller may
    // hold it across several calls to keep other threads out meanwhile.
    std::unique_lock<std::recursive_mutex> Lock() const;

private:
    friend struct ConnectionAccess;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace db
