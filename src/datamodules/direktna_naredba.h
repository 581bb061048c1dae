#pragma once
// A statement on a direct connection to the local database of its own (DajKonekciju),
// made for one job: the connection counts as in use while it lives, works in auto-commit
// unless the job starts a transaction, and is let go afterwards (an open transaction
// rolled back, the connection closed and freed).
#include <memory>
#include <string>

#include "datamodules/connection_in_use.h"
#include "db/connection.h"
#include "db/statement.h"
#include "services/helper.h"

class DirektnaNaredba {
public:
    // Throws std::runtime_error with the reader's message when there is no connection.
    DirektnaNaredba(THelper& helper, std::string sql);
    ~DirektnaNaredba();
    DirektnaNaredba(const DirektnaNaredba&) = delete;
    DirektnaNaredba& operator=(const DirektnaNaredba&) = delete;

    db::Connection& Konekcija() { return *konekcija_; }
    db::Statement& Naredba() { return *naredba_; }

private:
    std::unique_ptr<db::Connection> konekcija_;
    ConnectionInUse uUpotrebi_;
    std::unique_ptr<db::Statement> naredba_;
};
