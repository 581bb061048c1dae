#pragma once
// Connection parameters of a fixture database on the loopback server.
#include "db/connection_params.h"
#include "support/fixture_db.h"

namespace db_test {

db::ConnectionParams ParamsFor(const test_support::FixtureDatabase& database);

}  // namespace db_test
