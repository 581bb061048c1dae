#include "floor_posts.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace bench {
namespace {

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

double PostFloor(const std::string& address, const std::vector<FloorRequest>& requests) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> client(curl_easy_init(), &curl_easy_cleanup);
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8"), "Expect:"),
        &curl_slist_free_all);
    curl_easy_setopt(client.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(client.get(), CURLOPT_WRITEFUNCTION, &Discard);
    const auto start = std::chrono::steady_clock::now();
    for (const FloorRequest& request : requests) {
        curl_easy_setopt(client.get(), CURLOPT_URL, (address + request.path).c_str());
        curl_easy_setopt(client.get(), CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(client.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        if (curl_easy_perform(client.get()) != CURLE_OK) throw std::runtime_error("a POST of the floor failed");
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
