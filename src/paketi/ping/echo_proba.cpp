/*
 * Resolves the host to IPv4, sends one ICMP echo request over a datagram ICMP socket, and polls
 * against one fixed deadline for an echo reply. Failure to resolve, open, send or receive, and any
 * exception, all give false.
 */
#include "paketi/ping/echo_proba.h"

#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "paketi/ping/ipv4_adresa.h"
#include "paketi/ping/uticnica.h"

bool PosaljiEcho(const std::string& host, std::chrono::milliseconds cekanje) {
    try {
        sockaddr_in adresa;
        // Port 0 is passed because ICMP has no port.
        if (!NadjiIpv4Adresu(host, 0, adresa)) return false;
        // The kernel sets the identifier and the checksum of a datagram echo socket.
        const Uticnica uticnica(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
        if (uticnica.fd() < 0) return false;
        icmphdr zahtev{};
        zahtev.type = ICMP_ECHO;
        // The sequence field is stored in network byte order.
        zahtev.un.echo.sequence = htons(1);
        if (sendto(uticnica.fd(), &zahtev, sizeof zahtev, 0, reinterpret_cast<const sockaddr*>(&adresa),
                   sizeof adresa) != static_cast<ssize_t>(sizeof zahtev))
            return false;

        // The deadline is fixed once, so retries after EINTR or after an unrelated datagram never
        // extend the total wait.
        const auto rok = std::chrono::steady_clock::now() + cekanje;
        for (;;) {
            const auto preostalo =
                std::chrono::duration_cast<std::chrono::milliseconds>(rok - std::chrono::steady_clock::now());
            if (preostalo.count() <= 0) return false;
            pollfd p{uticnica.fd(), POLLIN, 0};
            const int n = poll(&p, 1, static_cast<int>(preostalo.count()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            icmphdr odgovor{};
            const ssize_t primljeno = recv(uticnica.fd(), &odgovor, sizeof odgovor, 0);
            // Short datagrams and types other than echo reply are ignored, and the wait continues
            // for the remaining time.
            if (primljeno >= static_cast<ssize_t>(sizeof odgovor) && odgovor.type == ICMP_ECHOREPLY) return true;
            // EINTR and EAGAIN keep waiting; any other receive error ends the probe.
            if (primljeno < 0 && errno != EINTR && errno != EAGAIN) return false;
        }
    } catch (...) {
        return false;
    }
}
