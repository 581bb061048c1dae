#include "db/read_transaction.h"

#include "db/fb/connection_access.h"

namespace db {

ReadTransaction::ReadTransaction(Connection& connection) : connection_(connection), lock_(connection.Lock()) {
    if (connection_.InTransaction()) return;
    ConnectionAccess::StartTransaction(connection_, TransactionAccess::ReadOnly);
    own_ = true;
}

ReadTransaction::~ReadTransaction() {
    if (!own_) return;
    try {
        connection_.Rollback();
    } catch (...) {
        // Rollback() lets the transaction go even when the server could not end it.
    }
}

}  // namespace db
