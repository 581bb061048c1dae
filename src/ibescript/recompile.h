#pragma once
// Recompiling stored procedures: each one is altered with its own parameters and
// source as the database's metadata holds them, so the server compiles it anew against
// the current tables and domains.
#include <string>

namespace db {
class Connection;
}

namespace ibescript {

// Every procedure with a source (an empty name), or the one of that name. Throws
// platform::DatabaseError with the server's text for the first one that fails.
void RecompileProcedures(db::Connection& connection, const std::string& name);

}  // namespace ibescript
