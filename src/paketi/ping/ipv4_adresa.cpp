/*
 * Fills a sockaddr_in for host and port, taking a numeric IPv4 address directly and otherwise the
 * first IPv4 TCP result of getaddrinfo.
 */
#include "paketi/ping/ipv4_adresa.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

struct OslobodiAdrese {
    void operator()(addrinfo* adrese) const { freeaddrinfo(adrese); }
};

}  // namespace

bool NadjiIpv4Adresu(const std::string& host, int port, sockaddr_in& adresa) {
    adresa = {};
    adresa.sin_family = AF_INET;
    adresa.sin_port = htons(static_cast<std::uint16_t>(port));
    // inet_pton returns 1 only for a valid dotted address, which skips the resolver.
    if (inet_pton(AF_INET, host.c_str(), &adresa.sin_addr) == 1) return true;

    addrinfo zahtev{};
    zahtev.ai_family = AF_INET;
    zahtev.ai_socktype = SOCK_STREAM;
    zahtev.ai_protocol = IPPROTO_TCP;
    addrinfo* pronadjene = nullptr;
    // The port is passed as a service string, so the resolved address carries it as well.
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &zahtev, &pronadjene) != 0 || !pronadjene) return false;
    const std::unique_ptr<addrinfo, OslobodiAdrese> vlasnik(pronadjene);
    // The address length is checked before copying the first result; the list is freed on every
    // return by the unique_ptr.
    if (pronadjene->ai_addrlen < sizeof adresa) return false;
    std::memcpy(&adresa, pronadjene->ai_addr, sizeof adresa);
    return true;
}
