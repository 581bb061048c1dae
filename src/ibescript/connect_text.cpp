/*
 * Turns Connect's text into connection parameters. db_name is required and split into server and
 * path, while user_name, password and sql_role_name are copied as given (empty when absent). Other
 * keys are ignored.
 */
#include "ibescript/connect_text.h"

#include "ibescript/options.h"
#include "ibescript/script_error.h"
#include "ibescript/target.h"

namespace ibescript {

db::ConnectionParams ParseConnectText(std::string_view text) {
    const Options options(text);
    const std::string database = options.ValueOr("db_name", "");
    if (database.empty()) throw ScriptError("The connect text names no database (db_name)");
    // An absent sql_dialect counts as 3; any other value, such as 1, is refused before anything
    // connects.
    const std::string dialect = options.ValueOr("sql_dialect", "3");
    if (dialect != "3") throw ScriptError("SQL dialect " + dialect + " is not supported; use 3");
    const Target target = SplitTarget(database);
    db::ConnectionParams parameters;
    parameters.server = target.server;
    parameters.database = target.path;
    parameters.user = options.ValueOr("user_name", "");
    parameters.password = options.ValueOr("password", "");
    parameters.role = options.ValueOr("sql_role_name", "");
    return parameters;
}

}  // namespace ibescript
