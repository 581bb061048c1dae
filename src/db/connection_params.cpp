/*
 * Joins server and database path into the attachment target, or returns the path alone.
 */
#include "db/connection_params.h"

namespace db {

std::string ConnectionParams::ConnectionString() const {
    return server.empty() ? database : server + ":" + database;
}

}  // namespace db
