#pragma once
// The HTTP side of an upload benchmark's floor: recorded requests POSTed over one
// kept-alive connection, with the headers our own POSTs send (no 100 Continue wait).
#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

namespace bench {

struct FloorRequest {
    std::string path;  // e.g. "/sinhro/insert"
    std::string body;
};

// One client, one connection kept alive from one POST to the next.
class FloorClient {
public:
    explicit FloorClient(std::string address);
    // Throws std::runtime_error when the POST fails.
    void Post(const FloorRequest& request);

private:
    std::string address_;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> client_;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers_;
};

// Seconds the POSTs took, one after the other; throws when one fails.
double PostFloor(const std::string& address, const std::vector<FloorRequest>& requests);

}  // namespace bench
