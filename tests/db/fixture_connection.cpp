/*
 * Builds connection parameters for a fixture database from the shared service facts, joining host
 * and port with a slash into the server string.
 */
#include "db/fixture_connection.h"

#include "support/services.h"

namespace db_test {

db::ConnectionParams ParamsFor(const test_support::FixtureDatabase& database) {
    const auto& facts = test_support::Services();
    db::ConnectionParams params;
    params.server = facts.fbHost + "/" + facts.fbPort;
    params.database = database.Path();
    params.user = facts.fbUser;
    params.password = facts.fbPassword;
    return params;
}

}  // namespace db_test
