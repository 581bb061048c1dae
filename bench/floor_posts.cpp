/*
 * Sends recorded request bodies as POSTs through one libcurl easy handle, which keeps its
 * connection open between transfers, and times the sequence. The handle and its header list are
 * held by unique_ptrs whose deleters are libcurl's cleanup functions. Post only sets the URL and
 * body before each transfer, so the headers and write callback set in the constructor apply to
 * every request.
 */
#include "floor_posts.h"

#include <chrono>
#include <stdexcept>

namespace bench {
namespace {

// Consumes the response body by reporting every byte as handled, so libcurl neither prints it nor
// fails the transfer.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

CURL* NewClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return curl_easy_init();
}

}  // namespace

FloorClient::FloorClient(std::string address)
    : address_(std::move(address)),
      client_(NewClient(), &curl_easy_cleanup),
      headers_(curl_slist_append(curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8"), "Expect:"),
               &curl_slist_free_all) {
    curl_easy_setopt(client_.get(), CURLOPT_HTTPHEADER, headers_.get());
    curl_easy_setopt(client_.get(), CURLOPT_WRITEFUNCTION, &Discard);
}

void FloorClient::Post(const FloorRequest& request) {
    curl_easy_setopt(client_.get(), CURLOPT_URL, (address_ + request.path).c_str());
    // libcurl does not copy POSTFIELDS, so the body must live until the perform returns. The
    // explicit size also allows an empty body.
    curl_easy_setopt(client_.get(), CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(client_.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    if (curl_easy_perform(client_.get()) != CURLE_OK) throw std::runtime_error("a POST of the floor failed");
}

double PostFloor(const std::string& address, const std::vector<FloorRequest>& requests) {
    FloorClient client(address);
    // The clock starts after the client is built, so setup is excluded, but the first POST
    // includes the connection setup.
    const auto start = std::chrono::steady_clock::now();
    for (const FloorRequest& request : requests) client.Post(request);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
