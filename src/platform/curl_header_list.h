#pragma once
// The list of extra header lines of one transfer, freed with it.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace platform {

class CurlHeaderList {
public:
    // Appends "Name: value" (or "Name:" to suppress one of the client's own headers).
    void Add(const std::string& line);
    // The list to hand to CURLOPT_HTTPHEADER; null while empty.
    curl_slist* Get() const { return list_.get(); }

private:
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> list_{nullptr, &curl_slist_free_all};
};

}  // namespace platform
