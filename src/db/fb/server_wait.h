#pragma once
// An attach or a detach as a whole bounded by the connect time-out. The client library
// applies the time-out it is given only until the server accepts the protocol; the
// login, the attach and the detach then wait on TCP alone, which a server (or a path)
// that takes the bytes and never answers keeps waiting for hours. Past the time-out the
// connection the call waits on is shut down (platform/call_deadline.h), and the call
// returns with the client's network error: an attach fails, a detach is abandoned and
// the server rolls back what the attachment held once it notices.
#include <string>

#include "db/fb/fb_api.h"
#include "platform/call_deadline.h"

namespace db::fb {

class ServerWait {
public:
    ServerWait();  // starts the bound on the calling thread's call
    ServerWait(const ServerWait&) = delete;
    ServerWait& operator=(const ServerWait&) = delete;

    // Ends the bound. Throws platform::DatabaseError "<what>: no answer from the server
    // within N s" with the client's text when the call was cut, else the status's error.
    void Check(Status& status, const std::string& what);
    // Ends the bound; true when the call was cut.
    bool End() { return deadline_.End(); }

private:
    platform::CallDeadline deadline_;
};

}  // namespace db::fb
