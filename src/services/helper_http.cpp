// The POST of a JSON object to the central synchronisation service.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "json/errors.h"
#include "json/parser.h"
#include "json/value.h"
#include "json/writer.h"
#include "platform/curl_header_list.h"
#include "platform/curl_transfer.h"
#include "platform/text.h"
#include "services/helper.h"
#include "services/http_timeouts.h"
#include "services/zadrzana_veza.h"
#include "platform/caught_error.h"

namespace {

struct Exchange {
    std::string reply;
    std::string statusLine;  // of the last response: a 100 Continue is followed by another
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

bool IsHttps(const std::string& address) {
    return platform::SameText(std::string_view(address).substr(0, 8), "https://");
}

// The reply as an object; anything that is not a JSON object counts as an empty one.
// A UTF-8 byte order mark in front is not part of the text.
json::Object* ReplyObject(std::string_view reply) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (reply.substr(0, kBom.size()) == kBom) reply.remove_prefix(kBom.size());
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
                                                std::map<std::string, std::string> zaglavlja,
                                                std::optional<std::chrono::milliseconds> rok) {
    if (!objekat) throw std::invalid_argument("PosaljiZahtev: no request object");
    return PosaljiTelo(std::move(adresa), std::move(putanja), json::Write(*objekat), std::move(zaglavlja), rok);
}

TRezultat<json::Object*> THelper::PosaljiTelo(std::string adresa, std::string putanja, const std::string& body,
                                              std::map<std::string, std::string> zaglavlja,
                                              std::optional<std::chrono::milliseconds> rok) {
    const std::string url = adresa + putanja;
    const HttpTimeouts timeouts = CurrentHttpTimeouts();
    Exchange exchange;

    bool uspeh = false;
    std::string poruka;
    json::Object* odgovor = nullptr;
    try {
        // The thread's kept connection, if it keeps one; else a transfer of its own.
        std::optional<platform::CurlTransfer> vlastiti;
        platform::CurlTransfer& transfer = ZadrzanaHttpVeza::Tekuca() ? *ZadrzanaHttpVeza::Tekuca() : vlastiti.emplace();
        // The body is the ANSI text as it is, although the header names utf-8: the central
        // service reads it that way. "Expect:" keeps curl from waiting for a 100 Continue.
        platform::CurlHeaderList headers;
        headers.Add("Content-Type: application/json; charset=utf-8");
        headers.Add("Expect:");
        for (const auto& [naziv, vrednost] : zaglavlja)
            if (!vrednost.empty()) headers.Add(naziv + ": " + vrednost);

        transfer.Set(CURLOPT_URL, url.c_str());
        transfer.Set(CURLOPT_PROTOCOLS_STR, "http,https");
        transfer.Set(CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        transfer.Set(CURLOPT_FOLLOWLOCATION, 0L);
        // The body goes out right behind the headers, never held back for an
        // acknowledgement (libcurl's default, stated so that it stays).
        transfer.Set(CURLOPT_TCP_NODELAY, 1L);
        // The scheme alone decides: an https address is verified against the system's
        // certificate authorities and needs TLS 1.2 or newer.
        if (IsHttps(adresa)) {
            transfer.Set(CURLOPT_SSL_VERIFYPEER, 1L);
            transfer.Set(CURLOPT_SSL_VERIFYHOST, 2L);
            transfer.Set(CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
        }
        transfer.Set(CURLOPT_POST, 1L);
        transfer.Set(CURLOPT_POSTFIELDS, body.data());
        transfer.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        transfer.Set(CURLOPT_HTTPHEADER, headers.Get());
        transfer.Set(CURLOPT_WRITEFUNCTION, &CollectBody);
        transfer.Set(CURLOPT_WRITEDATA, &exchange);
        transfer.Set(CURLOPT_HEADERFUNCTION, &CollectStatusLine);
        transfer.Set(CURLOPT_HEADERDATA, &exchange);

        transfer.Perform({.connect = timeouts.connect, .stalled = timeouts.stalled, .total = rok.value_or(timeouts.total)});
        // A redirect is not followed, so it did not reach the service either.
        if (transfer.ResponseCode() >= 300) throw platform::CurlError(exchange.statusLine);

        odgovor = ReplyObject(exchange.reply);
        uspeh = true;
    } catch (...) {
        poruka = platform::DescribeCurrentError().TextOr("Greska pri slanju zahteva na Rest API");
    }
    return std::make_unique<TRezultatOperacije<json::Object*>>(uspeh, odgovor, poruka);
}
