/*
 * Makes one non-blocking TCP connect, polls for writability up to a deadline, then reads SO_ERROR
 * to learn the connect's outcome. Uticnica closes the socket on every return.
 */
#include "paketi/ping/tcp_proba.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "paketi/ping/ipv4_adresa.h"
#include "paketi/ping/uticnica.h"

namespace {

// Waits until the socket is writable; false when the time runs out first.
bool SacekajUpis(int fd, std::chrono::milliseconds cekanje) {
    const auto rok = std::chrono::steady_clock::now() + cekanje;
    for (;;) {
        const auto preostalo =
            std::chrono::duration_cast<std::chrono::milliseconds>(rok - std::chrono::steady_clock::now());
        if (preostalo.count() <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        const int n = poll(&p, 1, static_cast<int>(preostalo.count()));
        // poll also reports error and hang-up events, so a positive count only means the connect
        // finished; the caller checks how.
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace

// Ports outside 1..65535 are refused before any name resolution.
bool PoveziTcp(const std::string& host, int port, std::chrono::milliseconds cekanje) {
    try {
        if (port < 1 || port > 65535) return false;
        sockaddr_in adresa;
        if (!NadjiIpv4Adresu(host, port, adresa)) return false;
        const Uticnica uticnica(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
        if (uticnica.fd() < 0) return false;
        // A non-blocking connect may complete at once; otherwise only EINPROGRESS means it is
        // still proceeding.
        if (connect(uticnica.fd(), reinterpret_cast<const sockaddr*>(&adresa), sizeof adresa) == 0) return true;
        if (errno != EINPROGRESS) return false;
        if (!SacekajUpis(uticnica.fd(), cekanje)) return false;
        int greska = 0;
        socklen_t duzina = sizeof greska;
        // Writability alone is not success, since a refused connection also makes the socket
        // writable; SO_ERROR of 0 is required.
        return getsockopt(uticnica.fd(), SOL_SOCKET, SO_ERROR, &greska, &duzina) == 0 && greska == 0;
    } catch (...) {
        return false;
    }
}
