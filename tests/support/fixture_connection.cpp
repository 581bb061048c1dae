/*
 * Fills the db connection parameters for a fixture database: the server host and port, the file
 * path, and the administrator account from the service facts.
 */
#include "support/fixture_connection.h"

#include "support/services.h"

namespace test_support {

db::ConnectionParams ConnectionParamsFor(const FixtureDatabase& database) {
    const auto& facts = Services();
    db::ConnectionParams params;
    // The server is given as "host/port" and the path separately, unlike ConnectionString's
    // "host/port:path".
    params.server = facts.fbHost + "/" + facts.fbPort;
    params.database = database.Path();
    params.user = facts.fbUser;
    params.password = facts.fbPassword;
    return params;
}

}  // namespace test_support
