#include "db/connection.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

#include "db/connect_timeout.h"
#include "db/fb/connection_access.h"
#include "db/fb/database_file.h"
#include "db/fb/server_wait.h"
#include "db/statement.h"
#include "platform/exception.h"

namespace db {
namespace {

// Read committed, seeing the last committed version of a row without waiting for its
// writer; a write that meets a lock waits, but not for ever, so two attachments of
// this program can never block each other for good.
constexpr int kLockTimeoutSeconds = 30;

// Every attachment goes through the server, a local path through the loopback one. The
// embedded engine stays out of this process: it would open database files itself, and
// its locks outlive a failed attachment, which makes every later attachment and the
// connection's own lock meet in both orders.
constexpr const char* kProviders = "Providers = Remote, Loopback";

std::string ExecutablePath() {
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

struct Connection::Impl {
    ConnectionParams parameters;
    mutable std::recursive_mutex mutex;
    fb::Owned<Firebird::IAttachment> attachment;
    fb::Owned<Firebird::ITransaction> transaction;  // the one StartTransaction() began
    std::uint64_t generation = 0;
    std::int64_t attachmentId = 0;
    std::uint64_t attachmentIdGeneration = 0;
    std::string databaseFile;
    std::uint64_t databaseFileGeneration = 0;
    std::vector<AttachmentUser*> users;

    void Attach() {
        fb::Status status;
        fb::Owned<Firebird::IXpbBuilder> dpb(fb::Util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::DPB, nullptr, 0));
        status.Check();
        dpb->insertString(status.get(), isc_dpb_user_name, parameters.user.c_str());
        dpb->insertString(status.get(), isc_dpb_password, parameters.password.c_str());
        dpb->insertString(status.get(), isc_dpb_lc_ctype, parameters.charset.c_str());
        if (!parameters.role.empty()) dpb->insertString(status.get(), isc_dpb_sql_role_name, parameters.role.c_str());
        dpb->insertInt(status.get(), isc_dpb_sql_dialect, 3);
        dpb->insertString(status.get(), isc_dpb_process_name, ExecutablePath().c_str());
        dpb->insertInt(status.get(), isc_dpb_process_id, static_cast<int>(getpid()));
        dpb->insertInt(status.get(), isc_dpb_connect_timeout, static_cast<int>(ConnectTimeout().count()));
        dpb->insertString(status.get(), isc_dpb_config, kProviders);
        status.Check();
        const unsigned length = dpb->getBufferLength(status.get());
        const unsigned char* buffer = dpb->getBuffer(status.get());
        status.Check();
        fb::Owned<Firebird::IProvider> provider(fb::Master()->getDispatcher());
        const std::string target = parameters.ConnectionString();
        fb::ServerWait wait;
        fb::Owned<Firebird::IAttachment> attached(provider->attachDatabase(status.get(), target.c_str(), length, buffer));
        wait.Check(status, "Attaching to " + target);
        attachment = std::move(attached);
        ++generation;
    }

    // A detach the server does not answer in time is abandoned: what is left fails at
    // once on the cut connection, and the server rolls back what it held.
    void Detach() noexcept {
        if (!attachment) return;
        fb::ServerWait wait;
        // Abandon() unregisters, so work on a copy.
        for (AttachmentUser* user : std::vector<AttachmentUser*>(users)) user->Abandon();
        users.clear();
        transaction.Reset();
        attachment.Reset();
        wait.End();
    }
};

Connection::Connection(ConnectionParams parameters) : impl_(std::make_unique<Impl>()) {
    impl_->parameters = std::move(parameters);
}

Connection::~Connection() { Close(); }

const ConnectionParams& Connection::Parameters() const { return impl_->parameters; }

void Connection::SetParameters(ConnectionParams parameters) {
    auto lock = Lock();
    impl_->parameters = std::move(parameters);
}

void Connection::Open() {
    auto lock = Lock();
    if (!impl_->attachment) impl_->Attach();
}

bool Connection::Connected() const {
    auto lock = Lock();
    return static_cast<bool>(impl_->attachment);
}

void Connection::Close() {
    auto lock = Lock();
    impl_->Detach();
}

void Connection::StartTransaction(LockConflict onLockConflict) {
    ConnectionAccess::StartTransaction(*this, TransactionAccess::ReadWrite, onLockConflict);
}

bool Connection::InTransaction() const {
    auto lock = Lock();
    return static_cast<bool>(impl_->transaction);
}

void Connection::Commit() {
    auto lock = Lock();
    if (!impl_->transaction) return;
    fb::Status status;
    impl_->transaction->commit(status.get());
    // A failed commit leaves the transaction for Rollback() or Close().
    status.Check();
    impl_->transaction.Forget();
}

void Connection::Rollback() {
    auto lock = Lock();
    if (!impl_->transaction) return;
    fb::Status status;
    impl_->transaction->rollback(status.get());
    if (!status.Failed()) {
        impl_->transaction.Forget();
        return;
    }
    // The transaction is unusable either way; let it go and report why.
    impl_->transaction.Reset();
    status.Check();
}

bool Connection::Ping() {
    auto lock = Lock();
    if (!impl_->attachment) return false;
    fb::Status status;
    impl_->attachment->ping(status.get());
    return !status.Failed();
}

std::string Connection::DatabaseFile() {
    auto lock = Lock();
    Open();
    // An attachment keeps the file it opened.
    if (impl_->databaseFileGeneration != impl_->generation) {
        impl_->databaseFile = fb::DatabaseFileOf(impl_->attachment.get());
        impl_->databaseFileGeneration = impl_->generation;
    }
    return impl_->databaseFile;
}

std::int64_t Connection::AttachmentId() {
    auto lock = Lock();
    Open();
    if (impl_->attachmentIdGeneration != impl_->generation) {
        Statement query(*this, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        query.Open();
        impl_->attachmentId = query.Field(0).AsInt64();
        impl_->attachmentIdGeneration = impl_->generation;
    }
    return impl_->attachmentId;
}

std::unique_lock<std::recursive_mutex> Connection::Lock() const {
    return std::unique_lock<std::recursive_mutex>(impl_->mutex);
}

Firebird::IAttachment* ConnectionAccess::Attachment(Connection& connection) {
    connection.Open();
    return connection.impl_->attachment.get();
}

Firebird::ITransaction* ConnectionAccess::ActiveTransaction(Connection& connection) {
    return connection.impl_->transaction.get();
}

void ConnectionAccess::StartTransaction(Connection& connection, TransactionAccess access,
                                        Connection::LockConflict onLockConflict) {
    auto lock = connection.Lock();
    if (connection.impl_->transaction) throw platform::DatabaseError("A transaction is already active");
    connection.impl_->transaction = BeginTransaction(connection, access, onLockConflict);
}

fb::Owned<Firebird::ITransaction> ConnectionAccess::BeginTransaction(Connection& connection, TransactionAccess access,
                                                                     Connection::LockConflict onLockConflict) {
    Firebird::IAttachment* attachment = Attachment(connection);
    fb::Status status;
    fb::Owned<Firebird::IXpbBuilder> tpb(fb::Util()->getXpbBuilder(status.get(), Firebird::IXpbBuilder::TPB, nullptr, 0));
    status.Check();
    tpb->insertTag(status.get(), access == TransactionAccess::ReadOnly ? isc_tpb_read : isc_tpb_write);
    tpb->insertTag(status.get(), isc_tpb_read_committed);
    tpb->insertTag(status.get(), isc_tpb_rec_version);
    if (onLockConflict == Connection::LockConflict::Fail) {
        tpb->insertTag(status.get(), isc_tpb_nowait);
    } else {
        tpb->insertTag(status.get(), isc_tpb_wait);
        tpb->insertInt(status.get(), isc_tpb_lock_timeout, kLockTimeoutSeconds);
    }
    const unsigned length = tpb->getBufferLength(status.get());
    const unsigned char* buffer = tpb->getBuffer(status.get());
    status.Check();
    fb::Owned<Firebird::ITransaction> transaction(attachment->startTransaction(status.get(), length, buffer));
    status.Check();
    return transaction;
}

std::uint64_t ConnectionAccess::Generation(const Connection& connection) { return connection.impl_->generation; }

void ConnectionAccess::Register(Connection& connection, AttachmentUser* user) {
    connection.impl_->users.push_back(user);
}

void ConnectionAccess::Unregister(Connection& connection, AttachmentUser* user) {
    auto& users = connection.impl_->users;
    users.erase(std::remove(users.begin(), users.end(), user), users.end());
}

}  // namespace db
