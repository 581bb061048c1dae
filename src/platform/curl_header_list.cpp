#include "platform/curl_header_list.h"

#include <new>

namespace platform {

void CurlHeaderList::Add(const std::string& line) {
    // curl_slist_append returns the (possibly new) head, or null leaving the old list intact.
    curl_slist* grown = curl_slist_append(list_.get(), line.c_str());
    if (!grown) throw std::bad_alloc();
    static_cast<void>(list_.release());
    list_.reset(grown);
}

}  // namespace platform
