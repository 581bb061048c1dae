/*
 * Chooses the transaction for one unit of work and ends it. Commit commits an own transaction or
 * releases the savepoint, and a destructor reached without Commit rolls either back.
 */
#include "db/fb/work_scope.h"

#include <atomic>
#include <string>

namespace db {

WorkScope::WorkScope(Connection& connection, bool savepointInActive, TransactionAccess access)
    : attachment_(ConnectionAccess::Attachment(connection)) {
    shared_ = ConnectionAccess::ActiveTransaction(connection);
    if (!shared_) {
        own_ = ConnectionAccess::BeginTransaction(connection, access);
        return;
    }
    if (savepointInActive) {
        // One counter serves the whole process and is atomic, so savepoint names stay distinct
        // across scopes and threads.
        static std::atomic<std::uint64_t> counter{0};
        const std::string name = "KOLVIRA_WORK_" + std::to_string(++counter);
        Run("SAVEPOINT " + name);
        savepoint_ = name;
    }
}

WorkScope::~WorkScope() {
    if (done_) return;
    if (own_) {
        own_.Reset();  // rolls back
    } else if (!savepoint_.empty()) {
        try {
            Run("ROLLBACK TO SAVEPOINT " + savepoint_);
        } catch (...) {
            // The caller's transaction is failing already; its own rollback undoes this too.
        }
    }
}

void WorkScope::Commit() {
    if (own_) {
        fb::Status status;
        own_->commit(status.get());
        status.Check();
        own_.Forget();
    } else if (!savepoint_.empty()) {
        // ONLY releases this savepoint alone and leaves any taken later in place.
        Run("RELEASE SAVEPOINT " + savepoint_ + " ONLY");
    }
    done_ = true;
}

void WorkScope::Run(const std::string& sql) {
    fb::Status status;
    // 3 is the SQL dialect; no input or output messages are passed.
    attachment_->execute(status.get(), shared_, static_cast<unsigned>(sql.size()), sql.c_str(), 3, nullptr, nullptr,
                         nullptr, nullptr);
    status.Check();
}

}  // namespace db
