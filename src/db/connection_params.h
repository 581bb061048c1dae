#pragma once
// Where and as whom one attachment connects: what a database descriptor of the system
// (server "host/port", database path, user, password) turns into.
#include <string>

namespace db {

struct ConnectionParams {
    std::string server;        // "host/port" or "host"; empty for a local attachment
    std::string database;      // the database path as the server sees it
    std::string user;
    std::string password;      // goes to the server only, never into a text of ours
    std::string charset = "NONE";  // NONE: text bytes pass untouched in both directions
    std::string role;          // empty for none

    // "host/port:path" ("localhost/3050:/dir//file.fdb" is fine), or the path alone.
    std::string ConnectionString() const;
};

}  // namespace db
