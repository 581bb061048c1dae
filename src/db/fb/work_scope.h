#pragma once
// The transaction one unit of work runs in: the connection's active transaction when
// there is one, otherwise a transaction of its own that Commit() ends (auto-commit),
// read-only when the work only reads.
// Whatever is not committed when the scope ends is undone: its own transaction rolls
// back, and inside the connection's transaction a savepoint taken at the start, when
// asked for, rolls back the scope's changes alone and leaves the caller's standing.
#include <cstdint>
#include <string>

#include "db/fb/connection_access.h"

namespace db {

class WorkScope {
public:
    // The caller holds the connection's lock for the scope's whole life.
    WorkScope(Connection& connection, bool savepointInActive,
              TransactionAccess access = TransactionAccess::ReadWrite);
    ~WorkScope();
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;

    Firebird::IAttachment* Attachment() const { return attachment_; }
    Firebird::ITransaction* Transaction() const { return own_ ? own_.get() : shared_; }

    void Commit();

private:
    void Run(const std::string& sql);

    Firebird::IAttachment* attachment_;
    Firebird::ITransaction* shared_ = nullptr;
    fb::Owned<Firebird::ITransaction> own_;
    std::string savepoint_;
    bool done_ = false;
};

}  // namespace db
