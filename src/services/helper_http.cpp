// The POST of a JSON object to the central synchronisation service.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "json/errors.h"
#include "json/parser.h"
#include "json/value.h"
#include "json/writer.h"
#include "platform/exception.h"
#include "platform/text.h"
#include "services/helper.h"
#include "services/http_timeouts.h"

namespace {

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// curl's global set-up is not safe to race with the first requests of other threads.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("the HTTP client library cannot be initialised");
    });
}

// An error of the HTTP client, carrying its own text like any platform error.
class HttpError : public platform::Exception {
public:
    using Exception::Exception;
};

void Check(CURLcode code) {
    if (code != CURLE_OK) throw HttpError(curl_easy_strerror(code));
}

struct Exchange {
    std::string reply;
    std::string statusLine;  // of the last response: a 100 Continue is followed by another
    // The stall watch: when a byte last moved, and how many had moved by then.
    std::chrono::milliseconds stallLimit{0};
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    curl_off_t moved = 0;
    bool stalled = false;
};

size_t CollectBody(char* data, size_t size, size_t count, void* exchange) {
    static_cast<Exchange*>(exchange)->reply.append(data, size * count);
    return size * count;
}

size_t CollectStatusLine(char* data, size_t size, size_t count, void* exchange) {
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        static_cast<Exchange*>(exchange)->statusLine = std::move(line);
    }
    return size * count;
}

// Called by curl at least once a second: ends a transfer in which nothing has moved for
// the stall limit (curl's own low-speed check averages over several seconds).
int WatchForStall(void* data, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
    auto* exchange = static_cast<Exchange*>(data);
    const auto now = std::chrono::steady_clock::now();
    if (received + sent != exchange->moved) {
        exchange->moved = received + sent;
        exchange->lastMove = now;
        return 0;
    }
    exchange->stalled = now - exchange->lastMove >= exchange->stallLimit;
    return exchange->stalled ? 1 : 0;
}

bool IsHttps(const std::string& address) {
    return platform::SameText(std::string_view(address).substr(0, 8), "https://");
}

// The reply as an object; anything that is not a JSON object counts as an empty one.
json::Object* ReplyObject(const std::string& reply) {
    try {
        json::Value value = json::Parse(reply);
        if (value.IsObject()) return new json::Object(std::move(value.AsObject()));
    } catch (const json::ParseError&) {
    }
    return new json::Object();
}

}  // namespace

TRezultat<json::Object*> THelper::PosaljiZahtev(std::string adresa, std::string putanja,
                                                const json::Object* objekat,
                                                std::map<std::string, std::string> zaglavlja) {
    if (!objekat) throw std::invalid_argument("PosaljiZahtev: no request object");
    InitCurlOnce();
    EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy) throw std::runtime_error("the HTTP client cannot be created");
    CURL* handle = easy.get();

    // The body is the ANSI text as it is, although the header names utf-8: the central
    // service reads it that way. "Expect:" keeps curl from waiting for a 100 Continue.
    HeaderList headers(nullptr, &curl_slist_free_all);
    auto addHeader = [&headers](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown) throw std::bad_alloc();
        static_cast<void>(headers.release());
        headers.reset(grown);
    };
    addHeader("Content-Type: application/json; charset=utf-8");
    addHeader("Expect:");
    for (const auto& [naziv, vrednost] : zaglavlja)
        if (!vrednost.empty()) addHeader(naziv + ": " + vrednost);

    const std::string body = json::Write(*objekat);
    const std::string url = adresa + putanja;
    const HttpTimeouts timeouts = CurrentHttpTimeouts();
    Exchange exchange;
    char errorText[CURL_ERROR_SIZE] = {};

    bool uspeh = false;
    std::string poruka;
    json::Object* odgovor = nullptr;
    try {
        Check(curl_easy_setopt(handle, CURLOPT_URL, url.c_str()));
        Check(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"));
        Check(curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1));
        Check(curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L));
        Check(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L));
        Check(curl_easy_setopt(handle, CURLOPT_NOPROXY, "*"));
        Check(curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                               static_cast<long>(timeouts.connect.count())));
        exchange.stallLimit = timeouts.stalled;
        Check(curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &WatchForStall));
        Check(curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange));
        Check(curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L));
        // The scheme alone decides: an https address is verified against the system's
        // certificate authorities and needs TLS 1.2 or newer.
        if (IsHttps(adresa)) {
            Check(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L));
            Check(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L));
            Check(curl_easy_setopt(handle, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2));
        }
        Check(curl_easy_setopt(handle, CURLOPT_POST, 1L));
        Check(curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data()));
        Check(curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(body.size())));
        Check(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get()));
        Check(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CollectBody));
        Check(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange));
        Check(curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CollectStatusLine));
        Check(curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange));
        Check(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText));

        exchange.lastMove = std::chrono::steady_clock::now();
        const CURLcode code = curl_easy_perform(handle);
        if (exchange.stalled)
            throw HttpError("Operation timed out: nothing moved for " +
                            std::to_string(timeouts.stalled.count()) + " ms");
        if (code != CURLE_OK)
            throw HttpError(errorText[0] ? errorText : curl_easy_strerror(code));
        long status = 0;
        Check(curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status));
        // A redirect is not followed, so it did not reach the service either.
        if (status >= 300) throw HttpError(exchange.statusLine);

        odgovor = ReplyObject(exchange.reply);
        uspeh = true;
    } catch (const platform::Exception& e) {
        poruka = e.Message();
    } catch (const std::exception& e) {
        poruka = e.what();
    } catch (...) {
        poruka = "Greska pri slanju zahteva na Rest API";
    }
    return std::make_unique<TRezultatOperacije<json::Object*>>(uspeh, odgovor, poruka);
}
