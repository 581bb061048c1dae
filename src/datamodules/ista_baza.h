#pragma once
// Whether two connections have one database open. Their texts can differ where the
// database does not (an address for a host name, a missing port, an alias, a link to
// the file); what counts is the file each attachment's server reports having open, on
// one machine.
#include "db/connection.h"

// Attaches a closed connection; throws platform::DatabaseError when one cannot be asked.
bool IstaBaza(db::Connection& prva, db::Connection& druga);
