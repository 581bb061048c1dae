#pragma once
// The connect text of the library: db_name (required, "host/port:path" or a path),
// user_name, password, sql_role_name, sql_dialect (3, the only dialect spoken) and
// clientlib (the library always runs on the system's Firebird client, which it is
// built over, so the name is not loaded). Throws ScriptError for what it cannot use.
#include <string_view>

#include "db/connection_params.h"

namespace ibescript {

db::ConnectionParams ParseConnectText(std::string_view text);

}  // namespace ibescript
