#pragma once
// A query that has no connection of its own: its user hands it a direct connection for
// one job and takes it away afterwards (Release). The query owns that connection in
// between, and the connection counts as in use while it is held.
#include <memory>
#include <string>
#include <vector>

#include "datamodules/connection_in_use.h"
#include "db/connection.h"
#include "db/dataset.h"

class DirectQuery {
public:
    DirectQuery(std::string name, std::string sql);
    ~DirectQuery();  // releases a connection still held
    DirectQuery(const DirectQuery&) = delete;
    DirectQuery& operator=(const DirectQuery&) = delete;

    const std::string& Name() const { return name_; }
    // Where its changes go (kept across connections).
    void SetTableName(std::string table) { table_ = std::move(table); }
    void SetKeyFields(std::vector<std::string> fields) { keyFields_ = std::move(fields); }

    // Takes over the connection (a query already holding one releases it first).
    void Attach(std::unique_ptr<db::Connection> connection);
    bool HasConnection() const { return static_cast<bool>(connection_); }
    // Throws platform::DatabaseError "<name>: no connection" when it holds none.
    db::Connection& Connection();
    db::DataSet& Query();

    // Rolls back an open transaction, closes the connection and the query, frees the
    // connection and forgets it. Throws platform::DatabaseError "<name>: no connection"
    // when it holds none.
    void Release();

private:
    std::string name_;
    std::string sql_;
    std::string table_;
    std::vector<std::string> keyFields_;
    std::unique_ptr<db::Connection> connection_;
    std::unique_ptr<ConnectionInUse> inUse_;
    std::unique_ptr<db::DataSet> query_;
};
