#include "db/fb/database_file.h"

#include <array>

#include "platform/exception.h"

namespace db::fb {

std::string DatabaseFileOf(Firebird::IAttachment* attachment) {
    const unsigned char items[] = {isc_info_db_id, isc_info_end};
    // Room for a path as long as the server allows and the site names after it.
    std::array<unsigned char, 4096> answer{};
    Status status;
    attachment->getInfo(status.get(), sizeof items, items, static_cast<unsigned>(answer.size()), answer.data());
    status.Check();
    // isc_info_db_id, its length (2 bytes), the count of names, then each name as a
    // length byte and its bytes: the file first, then the sites.
    const unsigned length = answer[1] | (answer[2] << 8);
    if (answer[0] != isc_info_db_id || length < 2 || answer[3] < 1 || 4u + answer[4] >= answer.size() ||
        answer[4] + 2u > length)
        throw platform::DatabaseError("The server did not name the database file of the attachment");
    return std::string(reinterpret_cast<const char*>(&answer[5]), answer[4]);
}

}  // namespace db::fb
