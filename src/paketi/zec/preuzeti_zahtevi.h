#pragma once
// The maintenance requests this copy has taken and whose acknowledgement the broker may
// not have: the one running, and one that ended while its connection was gone. The
// broker hands such a request back, marked redelivered, to the connection made next,
// often while the first handling still runs; this record tells it apart from one taken
// by a copy that ended. By the whole content (the headers, the sender and the body), as
// the requests carry no id of their own. Any thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

class PreuzetiZahtevi {
public:
    // The latest ones are kept; an older one that is dropped and comes back runs again.
    static constexpr std::size_t kNajvise = 16;

    // A request whose handling would begin: recorded, with its mark returned, unless it
    // is redelivered and one of the same content is still recorded (none then). One
    // step, so that two deliveries of it at once never both run.
    std::optional<std::uint64_t> Preuzmi(std::string sadrzaj, bool ponovo);
    // Its acknowledgement went out on the connection that delivered it: the broker
    // does not hand it back, and a redelivered one of the same content is another.
    void Potvrdjen(std::uint64_t oznaka);

private:
    struct Zahtev {
        std::uint64_t oznaka;
        std::string sadrzaj;
    };
    std::mutex mutex_;
    std::deque<Zahtev> zahtevi_;
    std::uint64_t poslednja_ = 0;
};
