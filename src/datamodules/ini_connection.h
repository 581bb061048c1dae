#pragma once
// A connection known by the name of its entry in dbxconnections.ini: every time it
// connects it reads that entry again (where the database is, and as whom), so a changed
// entry takes effect at the next connect. The entry's "Database" value stays readable
// as the parameter "Database" once read. While the connection is open it is registered
// as in use, so the clean-up of idle attachments spares it.
#include <functional>
#include <string>
#include <string_view>

#include "datamodules/connection_in_use.h"
#include "db/connection.h"

class IniConnection {
public:
    explicit IniConnection(std::string connectionName);
    // Closes without calling beforeDisconnect.
    ~IniConnection();
    IniConnection(const IniConnection&) = delete;
    IniConnection& operator=(const IniConnection&) = delete;

    const std::string& ConnectionName() const { return name_; }
    // What the datasets and statements of the modules are bound to. A dataset that
    // finds it closed opens it with the parameters read last.
    db::Connection& Connection() { return connection_; }

    // Reads the entry again. Throws platform::DatabaseError with the reader's message
    // when the entry cannot be read (platform::Exception for a path it cannot take);
    // the parameters stay as they were then.
    void LoadParams();
    // A loaded parameter's value, its name matched without regard to case; "" for any
    // other name. Only "Database" is kept: the account never leaves the connection.
    std::string Param(std::string_view name) const;

    // Nothing when connected; otherwise beforeConnect, LoadParams and the attach.
    // Throws a platform::Exception.
    void Open();
    // Nothing when closed; otherwise beforeDisconnect and the detach. The parameters are
    // read again (when the entry can be read) so that a dataset reconnecting by itself
    // uses the entry as it is now.
    void Close();
    bool Connected() const { return connection_.Connected(); }

    std::function<void()> beforeConnect;
    std::function<void()> beforeDisconnect;

private:
    std::string name_;
    db::Connection connection_;
    std::string database_;  // the entry's "Database" value
    ConnectionInUse inUse_;
};
