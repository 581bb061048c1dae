#pragma once
// The database file an attachment has open, as the server names it.
#include <string>

#include "db/fb/fb_api.h"

namespace db::fb {

// The first name of the attachment's database identity (isc_info_db_id): the file
// the server opened, in the spelling the monitoring tables give it too. One exchange
// with the server, with no transaction and no snapshot of the monitoring tables.
std::string DatabaseFileOf(Firebird::IAttachment* attachment);

}  // namespace db::fb
