/*
 * Relays loopback TCP connections to a target port on one background thread, which is steered by
 * one-byte commands written into a pipe. The constructor binds a free listening port and starts
 * Radi. Zamrzni, Odmrzni, UtihniPosleOdgovora, Prekini and Zaustavi each only write one command
 * byte, which Radi reads when poll wakes it, so they never touch the relay's state themselves.
 * Radi alone holds the accepted client and server sockets, as pairs, and closes them when a pair
 * fails, on a cut, or when it ends.
 */
#include "support/datamodules/prosledjivac.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace sinhro_test {
namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in adresa{};
    adresa.sin_family = AF_INET;
    adresa.sin_port = htons(static_cast<std::uint16_t>(port));
    adresa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return adresa;
}

// Everything the buffer holds, or false when the other side is gone.
bool PosaljiSve(int fd, const char* podaci, ssize_t duzina) {
    // send may take only part of the buffer, so it loops until every byte is gone; MSG_NOSIGNAL
    // makes a closed peer give an error instead of raising SIGPIPE.
    while (duzina > 0) {
        const ssize_t poslato = send(fd, podaci, static_cast<std::size_t>(duzina), MSG_NOSIGNAL);
        if (poslato <= 0) return false;
        podaci += poslato;
        duzina -= poslato;
    }
    return true;
}

}  // namespace

Prosledjivac::Prosledjivac(int ciljniPort) : ciljniPort_(ciljniPort) {
    slusalac_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresa = Loopback(0);
    socklen_t duzina = sizeof adresa;
    // getsockname reads back the port that bind chose for port 0; any failing step throws before
    // the thread is started.
    if (slusalac_ < 0 || bind(slusalac_, reinterpret_cast<sockaddr*>(&adresa), sizeof adresa) != 0 ||
        listen(slusalac_, 16) != 0 || getsockname(slusalac_, reinterpret_cast<sockaddr*>(&adresa), &duzina) != 0 ||
        pipe2(stop_, O_CLOEXEC) != 0) {
        throw std::runtime_error("the forwarding port cannot be opened");
    }
    port_ = ntohs(adresa.sin_port);
    // The thread starts last, once every descriptor it waits on is set.
    nit_ = std::thread([this] { Radi(); });
}

Prosledjivac::~Prosledjivac() {
    Zaustavi();
    close(stop_[0]);
    close(stop_[1]);
}

void Prosledjivac::Zamrzni() {
    const char znak = 'z';
    (void)!write(stop_[1], &znak, 1);
}

void Prosledjivac::Odmrzni() {
    const char znak = 'u';
    (void)!write(stop_[1], &znak, 1);
}

void Prosledjivac::UtihniPosleOdgovora() {
    const char znak = 'o';
    (void)!write(stop_[1], &znak, 1);
}

void Prosledjivac::Prekini() {
    const char znak = 'p';
    (void)!write(stop_[1], &znak, 1);
}

void Prosledjivac::Zaustavi() {
    // nit_ is joinable only until the first call, so a second call, such as the destructor's after
    // an explicit stop, returns at once without writing into the pipe.
    if (!nit_.joinable()) return;
    const char znak = 'x';
    (void)!write(stop_[1], &znak, 1);
    nit_.join();
    close(slusalac_);
    slusalac_ = -1;
}

void Prosledjivac::Radi() {
    struct Par {
        int klijent;
        int server;
        bool utihnePosleOdgovora;
        bool utihnuo = false;
    };
    std::vector<Par> parovi;
    bool zamrznut = false;
    bool utisavaNove = false;
    for (;;) {
        // Slot 0 is the command pipe and slot 1 the listener, which is not waited on while frozen,
        // so new connections wait in the backlog; then each pair i has two slots, client at 2+2i
        // and server at 3+2i.
        std::vector<pollfd> cekanje = {{stop_[0], POLLIN, 0}, {slusalac_, zamrznut ? short{0} : short{POLLIN}, 0}};
        // A silent connection is left out of the wait (poll passes over a negative
        // descriptor), so that not even its closing is passed on.
        for (const Par& par : parovi) {
            const bool tih = zamrznut || par.utihnuo;
            cekanje.push_back({tih ? -1 : par.klijent, POLLIN, 0});
            cekanje.push_back({tih ? -1 : par.server, POLLIN, 0});
        }
        // Blocks without a timeout; a failed poll, such as one interrupted by a signal, just waits
        // again.
        if (poll(cekanje.data(), cekanje.size(), -1) < 0) continue;
        if (cekanje[0].revents != 0) {
            char znak = 'x';
            // One command byte is read per wakeup; a failed read leaves 'x', which ends the loop
            // as Zaustavi does.
            if (read(stop_[0], &znak, 1) == 1 && znak == 'p') {
                for (const Par& par : parovi) {
                    close(par.klijent);
                    close(par.server);
                }
                parovi.clear();
                continue;
            }
            // 'o' only marks pairs accepted from now on; 'z' and 'u' switch freezing, which skips
            // all relaying below, so data waits in the socket buffers until the thaw.
            if (znak == 'z' || znak == 'u' || znak == 'o') {
                if (znak == 'o') utisavaNove = true;
                else zamrznut = znak == 'z';
                continue;
            }
            break;
        }
        if (zamrznut) continue;
        std::vector<Par> ostaju;
        for (std::size_t i = 0; i < parovi.size(); ++i) {
            // A copy, so the utihnuo set below reaches the list only through ostaju.
            Par par = parovi[i];
            bool otvoren = true;
            // Client to server is handled first, then server to client; once one direction fails,
            // the other is skipped and the pair is closed. A hang-up or error also sets revents,
            // and recv then returns 0 or -1, which closes the pair.
            for (const auto& [od, ka, stanje] : {std::tuple{par.klijent, par.server, cekanje[2 + 2 * i].revents},
                                                 std::tuple{par.server, par.klijent, cekanje[3 + 2 * i].revents}}) {
                if (!otvoren || stanje == 0) continue;
                char bafer[65536];
                const ssize_t procitano = recv(od, bafer, sizeof bafer, 0);
                otvoren = procitano > 0 && PosaljiSve(ka, bafer, procitano);
                // A pair marked at accept goes silent after its first chunk passed from the
                // server; from the next round both its sockets are left out of the wait.
                if (otvoren && od == par.server && par.utihnePosleOdgovora) par.utihnuo = true;
            }
            if (otvoren) {
                ostaju.push_back(par);
            } else {
                close(par.klijent);
                close(par.server);
            }
        }
        parovi = std::move(ostaju);
        // Accepting comes after the relaying, so a pair appended here has no slot in this round's
        // cekanje and the indices above stay aligned.
        if (cekanje[1].revents & POLLIN) {
            const int klijent = accept4(slusalac_, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in cilj = Loopback(ciljniPort_);
            // connect blocks; when the target refuses, the accepted client is closed at once, and
            // the caller sees its connection drop.
            if (klijent >= 0 && server >= 0 &&
                connect(server, reinterpret_cast<const sockaddr*>(&cilj), sizeof cilj) == 0) {
                parovi.push_back({klijent, server, utisavaNove});
            } else {
                if (klijent >= 0) close(klijent);
                if (server >= 0) close(server);
            }
        }
    }
    // Reached only through the break on 'x' or any other unknown byte; the listener itself is
    // closed by Zaustavi after the join.
    for (const Par& par : parovi) {
        close(par.klijent);
        close(par.server);
    }
}

}  // namespace sinhro_test
