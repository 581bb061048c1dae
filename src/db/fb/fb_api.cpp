/*
 * Master() and Util() fetch the client's interfaces once, on first use, through function-local
 * statics. Each Status owns an IStatus from the master, disposed with it, and hands calls the
 * wrapper around it; TakeMessage and Check read the reported error and then reset it, so one
 * Status serves a sequence of calls.
 */
#include "db/fb/fb_api.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/exception.h"

namespace db::fb {

Firebird::IMaster* Master() {
    static Firebird::IMaster* const master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IUtil* Util() {
    static Firebird::IUtil* const util = Master()->getUtilInterface();
    return util;
}

Status::Status() : status_(Master()->getStatus()), wrapper_(status_) {}

Status::~Status() { status_->dispose(); }

bool Status::Failed() const { return (status_->getState() & Firebird::IStatus::STATE_ERRORS) != 0; }

std::string Status::TakeMessage() {
    if (!Failed()) return {};
    // A message that fills the buffer may have been cut: try once more with room to spare.
    std::vector<char> buffer(4096);
    unsigned length = Util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()), status_);
    // A length reaching the buffer's last byte may mean the text was cut, so it is formatted again
    // into 64 KB.
    if (length + 1 >= buffer.size()) {
        buffer.resize(65536);
        length = Util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size()), status_);
    }
    std::string text(buffer.data(), std::min<std::size_t>(length, buffer.size()));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    status_->init();
    return text;
}

void Status::Check() {
    if (!Failed()) return;
    // Read before TakeMessage, whose init() clears the errors.
    const int sqlCode = static_cast<int>(isc_sqlcode(status_->getErrors()));
    std::string text = TakeMessage();
    throw platform::DatabaseError(std::move(text), sqlCode);
}

}  // namespace db::fb
