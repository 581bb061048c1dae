/*
 * Moves whole blob contents between a std::string and the server in segments of up to 32768 bytes.
 * Each blob is held by Owned, so an error thrown midway cancels it, and after a successful close
 * Forget() stops the owner from ending it again; an empty string writes an empty blob.
 */
#include "db/fb/blob_io.h"

#include <algorithm>
#include <vector>

#include "db/fb/fb_owned.h"

namespace db::fb {
namespace {

constexpr unsigned kSegment = 32768;

}  // namespace

std::string ReadBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, ISC_QUAD id) {
    Status status;
    Owned<Firebird::IBlob> blob(attachment->openBlob(status.get(), transaction, &id, 0, nullptr));
    status.Check();
    std::string bytes;
    std::vector<char> buffer(kSegment);
    for (;;) {
        unsigned got = 0;
        // RESULT_SEGMENT means the segment was longer than the buffer and continues in the next
        // call; both results carry got bytes.
        const int result = blob->getSegment(status.get(), kSegment, buffer.data(), &got);
        if (result == Firebird::IStatus::RESULT_OK || result == Firebird::IStatus::RESULT_SEGMENT) {
            bytes.append(buffer.data(), got);
            continue;
        }
        status.Check();
        break;  // RESULT_NO_DATA: the end
    }
    blob->close(status.get());
    status.Check();
    blob.Forget();
    return bytes;
}

ISC_QUAD WriteBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, const std::string& bytes) {
    Status status;
    ISC_QUAD id{};
    Owned<Firebird::IBlob> blob(attachment->createBlob(status.get(), transaction, &id, 0, nullptr));
    status.Check();
    for (std::size_t at = 0; at < bytes.size(); at += kSegment) {
        const auto length = static_cast<unsigned>(std::min<std::size_t>(kSegment, bytes.size() - at));
        blob->putSegment(status.get(), length, bytes.data() + at);
        status.Check();
    }
    blob->close(status.get());
    status.Check();
    blob.Forget();
    return id;
}

}  // namespace db::fb
