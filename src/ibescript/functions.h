#pragma once
// The built-in functions that blocks call:
//   ibec_OnlineDatabase(database, options)      online; options Mode=Single|Multi (a
//                                               database already in that state stays)
// The script connection lets go of the database before its state changes.
//   ibec_ShutdownDatabase(database, options)    shut down; options Mode=Single|Multi|Full
//   ibec_RestoreDatabase(backup, database, options, null)
//                                               restore; flags OneAtATime, INACTIVE,
//                                               CREATE_DATABASE, REPLACE_DATABASE
//   ibec_GetServerLog(options, file)            the server's log written into the file
//   ibec_RecompileProcedure(0, name)            recompile one procedure, or all for ''
//   ibec_FileExists(path)                       whether the file is there
// The database ones go through the server's service manager; options also carry User,
// Password, ServerName ("host/port", for a database named without its server; the
// local server otherwise) and ClientLib (not loaded: the system client serves). Each
// returns null when it worked (RecompileProcedure ''), else the server's error text,
// which is also reported as the function's progress.
#include <functional>
#include <string>

#include "ibescript/block_runner.h"

namespace db {
class Connection;
}

namespace ibescript {

// function name, error text
using FunctionReport = std::function<void(const std::string&, const std::string&)>;

// session: the script connection of the process (nullptr when there is none): the
// recompile works on it, and it lets go of a database whose state is about to change.
FunctionTable BuiltInFunctions(db::Connection* session, FunctionReport report);

}  // namespace ibescript
