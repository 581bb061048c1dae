#pragma once
// Connection parameters of a fixture database on the loopback server, with the
// server's administrator account from the service facts.
#include "db/connection_params.h"
#include "support/fixture_db.h"

namespace test_support {

db::ConnectionParams ConnectionParamsFor(const FixtureDatabase& database);

}  // namespace test_support
