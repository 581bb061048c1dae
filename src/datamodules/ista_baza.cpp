#include "datamodules/ista_baza.h"

#include <string>

#include "platform/same_machine.h"
#include "platform/text.h"

namespace {

// The host of a server text "host/port", "[address]/port" or "host".
std::string Host(const std::string& server) {
    std::string host = server.substr(0, server.rfind('/'));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

}  // namespace

bool IstaBaza(db::Connection& prva, db::Connection& druga) {
    // A server on Windows takes a file name in any letter case; a false alarm here costs
    // less than a database replayed into itself.
    if (!platform::SameText(prva.DatabaseFile(), druga.DatabaseFile())) return false;
    return platform::SameMachine(Host(prva.Parameters().server), Host(druga.Parameters().server));
}
