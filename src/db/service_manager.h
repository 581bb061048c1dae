#pragma once
// The server's service manager: administrative work on a database that the server
// itself carries out (shutting it down and bringing it online, restoring a backup into
// a new database) and the server's own log. One attachment to the service manager per
// object; every call waits until the server has finished the work and throws
// platform::DatabaseError with the server's text when it failed. The password goes to
// the server only, never into a text of ours.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace db {

struct ServiceTarget {
    std::string server;  // "host/port" or "host"; empty for the local server
    std::string user;
    std::string password;
};

enum class DatabaseMode { Normal, Multi, Single, Full };

struct RestoreOptions {
    bool oneAtATime = false;         // commit after each table
    bool deactivateIndexes = false;  // leave indexes inactive
    bool replace = false;            // replace an existing database instead of failing
};

class ServiceManager {
public:
    explicit ServiceManager(const ServiceTarget& target);
    ~ServiceManager();
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    // Online in the given mode (Normal, Multi or Single).
    void BringOnline(const std::string& database, DatabaseMode mode);
    // Shut down into the given mode (Multi, Single or Full), ending the attachments
    // that are still there after waitSeconds.
    void ShutDown(const std::string& database, DatabaseMode mode, int waitSeconds);
    // Restores the backup file (a path the server can read) into the database path.
    void Restore(const std::string& backupFile, const std::string& database, const RestoreOptions& options);
    // The server's log, handed over in pieces as the server sends it.
    void ReadServerLog(const std::function<void(std::string_view)>& piece);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace db
