#pragma once
// Several reads on one connection in one transaction, which no other thread's statement
// joins meanwhile (the connection's lock is held throughout): the server then records
// one end of a transaction instead of one for each statement. The transaction only
// reads (the server refuses a write in it), so the server starts and ends it without
// writing to the database file. Where the connection is in a transaction already, the
// reads join it, as each would on its own, and its owner ends it.
#include <mutex>

#include "db/connection.h"

namespace db {

class ReadTransaction {
public:
    // Throws platform::DatabaseError when the connection cannot begin one.
    explicit ReadTransaction(Connection& connection);
    ~ReadTransaction();  // never throws: a transaction whose end fails is let go all the same
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Connection& connection_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool own_ = false;
};

}  // namespace db
