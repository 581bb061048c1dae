/*
 * Builds the table of built-in functions that blocks may call. Each is a lambda that checks its
 * argument count and reads its options, then does the database work inside Guarded. Guarded turns
 * a platform or standard exception into the function's text result plus a report, so such a
 * failure does not end the block. Argument-count and mode errors are thrown before Guarded and so
 * do end it. Functions that change a database's state first close the script connection when it is
 * on that database, then go through the service manager with the server and credentials from
 * ServiceFor.
 */
#include "ibescript/functions.h"

#include <filesystem>
#include <fstream>

#include "db/connection.h"
#include "db/service_manager.h"
#include "db/statement.h"
#include "ibescript/options.h"
#include "ibescript/recompile.h"
#include "ibescript/script_error.h"
#include "ibescript/target.h"
#include "platform/text.h"

namespace ibescript {
namespace {

// The count must match exactly, and the message names both counts, for example 'ibec_FileExists
// expects 1 arguments, not 2'.
void ExpectArguments(const std::string& function, const std::vector<Value>& arguments, std::size_t count) {
    if (arguments.size() != count) {
        throw ScriptError(function + " expects " + std::to_string(count) + " arguments, not " + std::to_string(arguments.size()));
    }
}

db::ServiceTarget ServiceFor(const std::string& server, const Options& options) {
    db::ServiceTarget target;
    // A database named without its server lies on this computer.
    target.server = !server.empty() ? server : options.ValueOr("ServerName", "localhost");
    // User and Password come only from the function's options and are empty when absent.
    target.user = options.ValueOr("User", "");
    target.password = options.ValueOr("Password", "");
    return target;
}

db::DatabaseMode ModeOf(const Options& options, db::DatabaseMode fallback) {
    const std::string mode = options.ValueOr("Mode", "");
    // Without a Mode option the caller's default applies: Normal for online and Full for shutdown.
    // Names match in any letter case, and an unknown one throws before any work starts.
    if (mode.empty()) return fallback;
    if (platform::SameText(mode, "Normal")) return db::DatabaseMode::Normal;
    if (platform::SameText(mode, "Multi")) return db::DatabaseMode::Multi;
    if (platform::SameText(mode, "Single")) return db::DatabaseMode::Single;
    if (platform::SameText(mode, "Full")) return db::DatabaseMode::Full;
    throw ScriptError("Unknown mode " + mode);
}

// Runs the work; an error becomes the function's result text and its report.
Value Guarded(const std::string& function, const FunctionReport& report, const std::function<void()>& work, Value success) {
    std::string error;
    try {
        work();
        return success;
    } catch (const platform::Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = e.what();
    }
    // An exception with an empty message still yields a nonempty result, for example
    // 'ibec_GetServerLog failed'.
    if (error.empty()) error = function + " failed";
    report(function, error);
    return Value::Text(error);
}

// The database's shutdown state as the server keeps it: 1 multi-user, 2 single-user,
// 3 full, 0 online.
int ShutdownState(const db::ServiceTarget& service, const std::string& path) {
    db::ConnectionParams parameters;
    parameters.server = service.server;
    parameters.database = path;
    parameters.user = service.user;
    parameters.password = service.password;
    db::Connection connection(parameters);
    // Opens a separate connection with the service credentials, not the script connection, and
    // reads the shutdown mode from the monitoring table.
    db::Statement state(connection, "select mon$shutdown_mode from mon$database");
    state.Open();
    return state.FieldByName("MON$SHUTDOWN_MODE").AsInteger();
}

void BringOnline(const db::ServiceTarget& service, const std::string& path, db::DatabaseMode mode) {
    try {
        db::ServiceManager(service).BringOnline(path, mode);
    } catch (const platform::DatabaseError&) {
        // A database already in the state asked for is where it should be; the server
        // refuses to bring it "online" into the state it is in.
        const int wanted = mode == db::DatabaseMode::Single ? 2 : mode == db::DatabaseMode::Multi ? 1 : 0;
        // When the state differs, the original error is rethrown; an error from ShutdownState
        // itself propagates in its place.
        if (ShutdownState(service, path) != wanted) throw;
    }
}

// The script connection counts against a single-user database like any other, so it
// lets go of the database before its state changes (the next statement attaches anew).
void LeaveDatabase(db::Connection* session, const std::string& server, const std::string& path) {
    // Server and path must both match as texts, so the same database named another way leaves the
    // connection open.
    if (session != nullptr && session->Parameters().database == path && session->Parameters().server == server) {
        session->Close();
    }
}

void WriteServerLog(const db::ServiceTarget& target, const std::string& file) {
    std::string log;
    db::ServiceManager(target).ReadServerLog([&log](std::string_view piece) { log.append(piece); });
    // The whole log is gathered in memory first, so a failing read never touches the file; trunc
    // replaces any earlier contents.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << log;
    out.close();
    // Closing before the check catches write errors that only show when the buffer is flushed.
    if (!out) throw ScriptError("Cannot write " + file);
}

}  // namespace

FunctionTable BuiltInFunctions(db::Connection* session, FunctionReport report) {
    FunctionTable table;
    table["ibec_FileExists"] = [](const std::vector<Value>& arguments) {
        ExpectArguments("ibec_FileExists", arguments, 1);
        std::error_code ignored;
        // Errors go into ignored, so an unreadable path yields false, and so does a directory.
        return Value::Boolean(std::filesystem::is_regular_file(arguments[0].AsText(), ignored));
    };
    table["ibec_OnlineDatabase"] = [session, report](const std::vector<Value>& arguments) {
        ExpectArguments("ibec_OnlineDatabase", arguments, 2);
        const Target database = SplitTarget(arguments[0].AsText());
        const Options options(arguments[1].AsText());
        // The mode is read outside Guarded, so an unknown mode ends the block with a ScriptError
        // instead of returning text.
        const db::DatabaseMode mode = ModeOf(options, db::DatabaseMode::Normal);
        return Guarded("ibec_OnlineDatabase", report, [&] {
            LeaveDatabase(session, database.server, database.path);
            BringOnline(ServiceFor(database.server, options), database.path, mode);
        }, Value::Null());
    };
    table["ibec_ShutdownDatabase"] = [session, report](const std::vector<Value>& arguments) {
        ExpectArguments("ibec_ShutdownDatabase", arguments, 2);
        const Target database = SplitTarget(arguments[0].AsText());
        const Options options(arguments[1].AsText());
        const db::DatabaseMode mode = ModeOf(options, db::DatabaseMode::Full);
        // The attachments still there are ended at once.
        return Guarded("ibec_ShutdownDatabase", report, [&] {
            LeaveDatabase(session, database.server, database.path);
            db::ServiceManager(ServiceFor(database.server, options)).ShutDown(database.path, mode, 0);
        }, Value::Null());
    };
    table["ibec_RestoreDatabase"] = [report](const std::vector<Value>& arguments) {
        ExpectArguments("ibec_RestoreDatabase", arguments, 4);
        const Target database = SplitTarget(arguments[1].AsText());
        const Options options(arguments[2].AsText());
        db::RestoreOptions restore;
        // Flags are bare keys without '='. 'REPLACE_DATABASE=1' is a valued option, and HasFlag
        // does not see it.
        restore.oneAtATime = options.HasFlag("OneAtATime");
        restore.deactivateIndexes = options.HasFlag("INACTIVE");
        restore.replace = options.HasFlag("REPLACE_DATABASE");
        const std::string backup = arguments[0].AsText();
        return Guarded("ibec_RestoreDatabase", report, [&] {
            db::ServiceManager(ServiceFor(database.server, options)).Restore(backup, database.path, restore);
        }, Value::Null());
    };
    table["ibec_GetServerLog"] = [report](const std::vector<Value>& arguments) {
        ExpectArguments("ibec_GetServerLog", arguments, 2);
        const Options options(arguments[0].AsText());
        const std::string file = arguments[1].AsText();
        // With no server from a database name, the log is read from ServerName in the options, or
        // from localhost.
        return Guarded("ibec_GetServerLog", report, [&] { WriteServerLog(ServiceFor("", options), file); }, Value::Null());
    };
    table["ibec_RecompileProcedure"] = [session, report](const std::vector<Value>& arguments) {
        ExpectArguments("ibec_RecompileProcedure", arguments, 2);
        const std::string name = arguments[1].AsText();
        return Guarded("ibec_RecompileProcedure", report, [&] {
            if (session == nullptr) throw ScriptError("No database connection: Connect first");
            RecompileProcedures(*session, name);
        }, Value::Text(""));
    };
    return table;
}

}  // namespace ibescript
