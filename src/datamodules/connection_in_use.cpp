#include "datamodules/connection_in_use.h"

#include <algorithm>
#include <mutex>

#include "db/connection.h"
#include "platform/exception.h"

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<db::Connection*> connections;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

ConnectionInUse::ConnectionInUse(db::Connection& connection) : connection_(connection) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.connections.push_back(&connection_);
}

ConnectionInUse::~ConnectionInUse() {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.connections, &connection_);
}

std::vector<std::int64_t> AttachmentsInUse() {
    auto& registry = TheRegistry();
    // Held throughout, so that no registered connection goes away while it is asked.
    std::lock_guard lock(registry.mutex);
    std::vector<std::int64_t> ids;
    for (db::Connection* connection : registry.connections) {
        auto connectionLock = connection->Lock();
        if (!connection->Connected()) continue;
        try {
            ids.push_back(connection->AttachmentId());
        } catch (const platform::Exception&) {
            // The server no longer knows the attachment: nothing to spare.
        }
    }
    return ids;
}
