#pragma once
// The attachments set aside while reuse is on (db/attachment_reuse.h), by a key that
// names the server, database, account, character set and role.
#include <string>

#include "db/fb/fb_owned.h"

namespace db::fb {

// An attachment set aside under the key that still answers; an empty one when none does.
Owned<Firebird::IAttachment> TakeIdleAttachment(const std::string& key);
// Sets the attachment aside under the key, or detaches it when reuse is off or enough are
// aside already.
void SetAttachmentAside(const std::string& key, Owned<Firebird::IAttachment> attachment);

}  // namespace db::fb
