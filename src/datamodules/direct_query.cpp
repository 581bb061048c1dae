#include "datamodules/direct_query.h"

#include "platform/exception.h"

DirectQuery::DirectQuery(std::string name, std::string sql) : name_(std::move(name)), sql_(std::move(sql)) {}

DirectQuery::~DirectQuery() {
    if (!connection_) return;
    try {
        Release();
    } catch (...) {
        // The connection is freed all the same; nothing is left to report to.
    }
}

void DirectQuery::Attach(std::unique_ptr<db::Connection> connection) {
    if (connection_) Release();
    auto query = std::make_unique<db::DataSet>(*connection, name_);
    query->SetSql(sql_);
    if (!table_.empty()) query->SetTableName(table_);
    if (!keyFields_.empty()) query->SetKeyFields(keyFields_);
    inUse_ = std::make_unique<ConnectionInUse>(*connection);
    connection_ = std::move(connection);
    query_ = std::move(query);
}

db::Connection& DirectQuery::Connection() {
    if (!connection_) throw platform::DatabaseError(name_ + ": no connection");
    return *connection_;
}

db::DataSet& DirectQuery::Query() {
    if (!query_) throw platform::DatabaseError(name_ + ": no connection");
    return *query_;
}

void DirectQuery::Release() {
    if (!connection_) throw platform::DatabaseError(name_ + ": no connection");
    // Whatever fails on the way, the connection is let go: a query keeps none past here.
    struct Forget {
        DirectQuery& q;
        ~Forget() {
            q.query_.reset();
            q.inUse_.reset();
            q.connection_.reset();
        }
    } forget{*this};
    if (connection_->InTransaction()) connection_->Rollback();
    connection_->Close();
    query_->Close();
}
