#pragma once
// A database named the way Firebird connects to it, "host/port:path" or "host:path",
// split into the server and the path as the server sees it. A path alone, or one that
// begins with a drive letter ("C:\..."), names a database of the local server.
#include <string>
#include <string_view>

namespace ibescript {

struct Target {
    std::string server;  // "host/port", "host", or empty for the local server
    std::string path;
};

Target SplitTarget(std::string_view text);

}  // namespace ibescript
