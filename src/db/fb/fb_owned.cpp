#include "db/fb/fb_owned.h"

namespace db::fb {

// Each ending call releases the interface when it succeeds; when it fails (a lost
// connection, an object already gone with its attachment) the reference is dropped.

void End(Firebird::IAttachment* attachment) {
    Status status;
    attachment->detach(status.get());
    if (status.Failed()) attachment->release();
}

void End(Firebird::ITransaction* transaction) {
    Status status;
    transaction->rollback(status.get());
    if (status.Failed()) transaction->release();
}

void End(Firebird::IStatement* statement) {
    Status status;
    statement->free(status.get());
    if (status.Failed()) statement->release();
}

void End(Firebird::IResultSet* cursor) {
    Status status;
    cursor->close(status.get());
    if (status.Failed()) cursor->release();
}

void End(Firebird::IBlob* blob) {
    Status status;
    blob->cancel(status.get());
    if (status.Failed()) blob->release();
}

void End(Firebird::IService* service) {
    Status status;
    service->detach(status.get());
    if (status.Failed()) service->release();
}

void End(Firebird::IMessageMetadata* metadata) { metadata->release(); }

void End(Firebird::IMetadataBuilder* builder) { builder->release(); }

void End(Firebird::IProvider* provider) { provider->release(); }

void End(Firebird::IXpbBuilder* builder) { builder->dispose(); }

}  // namespace db::fb
