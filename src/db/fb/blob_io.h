#pragma once
// Blob contents in and out, whole: the system's blobs are texts (statements, scripts,
// notes) that fit in memory.
#include <string>

#include "db/fb/fb_api.h"

namespace db::fb {

std::string ReadBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, ISC_QUAD id);
ISC_QUAD WriteBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, const std::string& bytes);

}  // namespace db::fb
