#pragma once
// The maintenance requests this shop took: those whose run goes on in this start, with
// the deliveries of each that the broker handed back meanwhile, and those of every
// start in a small file of the private state folder (zapis_preuzetih). A request is
// acknowledged only once its run has answered, whatever connection delivered it then.
// Told apart by the content the sender sent, as the requests carry no id of their own.
// Any thread.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "paketi/zec/zapis_preuzetih.h"

class PreuzetiZahtevi {
public:
    enum class Odluka {
        Pokreni,      // never started here: it runs, acknowledged once it has answered
        JosJednom,    // an earlier start began it and never answered: acknowledged first, it runs once more
        Zadrzan,      // its run goes on in this start: held, acknowledged once that run answers
        VecZavrsen,   // this shop has answered it: acknowledged, not run again
    };
    struct Preuzimanje {
        Odluka odluka;
        std::uint64_t oznaka;  // its entry; none (0) when held
    };
    // The broker connection that delivered a request, known only by its identity.
    using Veza = std::weak_ptr<const void>;
    // The deliveries held for a run, and the connection of the latest one.
    struct Zadrzani {
        std::vector<int> tokeni;
        Veza veza;
    };

    explicit PreuzetiZahtevi(std::string putanja);

    // A maintenance request delivered with the token over the connection; whether it
    // was delivered before. One step, so that two deliveries of it at once never both run.
    Preuzimanje Preuzmi(std::string sadrzaj, bool ponovo, int token, Veza veza = {});
    // Its run has answered: the deliveries held for it, to acknowledge.
    Zadrzani Odgovoren(std::uint64_t oznaka);
    // Its acknowledgement went out on the connection that delivered it: the broker does
    // not hand it back, and a redelivered one of the same content is another.
    void Potvrdjen(std::uint64_t oznaka);
    // The broker can hand back nothing taken before any more: the answered entries, kept
    // so that a returned copy is acknowledged unrun, go, and a repeat sent on purpose
    // is not taken for such a copy.
    void NistaSeNeVraca();

private:
    std::vector<PreuzetZahtev>::iterator Nadji(std::uint64_t oznaka);
    void Ucitaj();
    bool Upisi();
    void Dodaj(PreuzetZahtev zahtev);

    const std::string putanja_;
    std::mutex mutex_;
    bool ucitan_ = false;
    // What earlier starts took is not known (the file could not be read): a redelivered
    // request that matches nothing may have run, and runs at most once more.
    bool nepoznato_ = false;
    std::vector<PreuzetZahtev> zahtevi_;
    std::map<std::uint64_t, Zadrzani> uToku_;  // the runs of this start, with the deliveries held for each
    std::mt19937_64 oznake_;
};
