#pragma once
// A loopback port that passes every connection on to another loopback port, until it
// is stopped; from then on the port refuses connections. It stands for a central
// database server that answered when the program started and went away later, or, frozen,
// for one that stopped answering (at once, or after its first answer to a new connection),
// or, frozen and thawed, for a server slow to answer; or, cut, for a dropped connection.
#include <thread>
#include <vector>

namespace sinhro_test {

class Prosledjivac {
public:
    explicit Prosledjivac(int ciljniPort);
    ~Prosledjivac();
    Prosledjivac(const Prosledjivac&) = delete;
    Prosledjivac& operator=(const Prosledjivac&) = delete;

    int Port() const { return port_; }
    // Closes the port and every connection passed on.
    void Zaustavi();
    // Closes every connection passed on; new ones pass as before: a connection that
    // dropped on the way, with the server still there.
    void Prekini();
    // From now on nothing passes either way and no new connection is answered, while
    // every connection stays open: a server, or the path to it, that stopped answering.
    void Zamrzni();
    // Passes again what waited meanwhile, and what comes from now on.
    void Odmrzni();
    // From now on each new connection passes the server's first answer (it accepts the
    // protocol) and then nothing more either way, and stays open: a server that stops
    // answering halfway through an attachment.
    void UtihniPosleOdgovora();

private:
    void Radi();

    int ciljniPort_;
    int slusalac_ = -1;
    int port_ = 0;
    int stop_[2] = {-1, -1};
    std::thread nit_;
};

}  // namespace sinhro_test
