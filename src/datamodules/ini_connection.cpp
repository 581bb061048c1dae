/*
 * Wraps one database connection whose server, path, user and password come from a named connection
 * entry that THelper reads. Every method takes the connection's lock. Open reloads the entry just
 * before connecting and Close reloads it after disconnecting, so a changed entry is picked up on
 * the next connect. Param answers only for Database, from the entry's DbxDatabase.
 */
#include "datamodules/ini_connection.h"

#include "platform/exception.h"
#include "platform/text.h"
#include "services/helper.h"

IniConnection::IniConnection(std::string connectionName)
    : name_(std::move(connectionName)), connection_(db::ConnectionParams{}), inUse_(connection_) {}

IniConnection::~IniConnection() = default;

void IniConnection::LoadParams() {
    const auto entry = THelper().CitajDbxKonekciju(name_);
    // A missing or unreadable entry throws before anything is changed, so the parameters read last
    // are kept.
    if (!entry->DajUspeh()) throw platform::DatabaseError(entry->DajPoruku());
    const TFBBaza baza = entry->DajVrednost();
    db::ConnectionParams parameters;
    parameters.server = baza.DajServer();
    parameters.database = baza.DajPutanju();
    parameters.user = baza.Korisnik;
    parameters.password = baza.Lozinka;
    auto lock = connection_.Lock();
    connection_.SetParameters(std::move(parameters));
    database_ = baza.DbxDatabase;
}

std::string IniConnection::Param(std::string_view name) const {
    auto lock = connection_.Lock();
    return platform::SameText(name, "Database") ? database_ : std::string();
}

void IniConnection::Open() {
    auto lock = connection_.Lock();
    if (connection_.Connected()) return;
    if (beforeConnect) beforeConnect();
    LoadParams();
    connection_.Open();
}

void IniConnection::Close() {
    auto lock = connection_.Lock();
    if (!connection_.Connected()) return;
    if (beforeDisconnect) beforeDisconnect();
    connection_.Close();
    try {
        LoadParams();
    } catch (const platform::Exception&) {
        // An entry that cannot be read now fails the next explicit Open(); a dataset
        // reconnecting by itself meanwhile uses the parameters read last.
    }
}
