/*
 * Keeps the record of the maintenance requests this shop took. Preuzmi decides, for each delivery,
 * whether it runs, runs once more, is held or is dropped; Odgovoren ends a run and returns the
 * deliveries held for it; Potvrdjen removes an entry once its acknowledgement went out;
 * NistaSeNeVraca drops every ended entry. Each public method takes mutex_ for its whole run.
 * Preuzmi and NistaSeNeVraca load the file once through Ucitaj, and every change rewrites it whole
 * through Upisi. Entries are matched by content in zahtevi_, and the runs of this start by mark in
 * uToku_.
 */
#include "paketi/zec/preuzeti_zahtevi.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "paketi/zec/zec_stanje.h"
#include "platform/caught_error.h"

// The mark generator is seeded from std::random_device, so its sequence is not fixed from one
// start to the next.
PreuzetiZahtevi::PreuzetiZahtevi(std::string putanja) : putanja_(std::move(putanja)), oznake_(std::random_device()()) {}

PreuzetiZahtevi::Preuzimanje PreuzetiZahtevi::Preuzmi(std::string sadrzaj, bool ponovo, int token, Veza veza) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Ucitaj();
    const auto isti = [&](const PreuzetZahtev& z) { return z.sadrzaj == sadrzaj; };
    // Only a redelivered request can be held or judged by an earlier take; a first delivery goes
    // straight to a fresh entry below.
    if (ponovo) {
        for (auto& [oznaka, zadrzani] : uToku_) {
            const auto zahtev = Nadji(oznaka);
            if (zahtev == zahtevi_.end() || !isti(*zahtev)) continue;
            // The token waits here for Odgovoren, and the connection is replaced so that it always
            // names the latest delivery; the mark returned is 0.
            zadrzani.tokeni.push_back(token);
            zadrzani.veza = std::move(veza);
            return {Odluka::Zadrzan, 0};
        }
        // The latest take of it tells: an older one answered does not hide a repeat sent
        // on purpose that began and never answered.
        const auto poslednji = std::find_if(zahtevi_.rbegin(), zahtevi_.rend(), isti);
        // Turns the reverse iterator into the forward one for the same element, since base()
        // points one past it.
        const auto nadjen = poslednji == zahtevi_.rend() ? zahtevi_.end() : std::prev(poslednji.base());
        if (nadjen != zahtevi_.end() && nadjen->zavrsen) return {Odluka::VecZavrsen, nadjen->oznaka};
        // When the file could not be read (nepoznato_), a redelivery that matches nothing may have
        // run before, so it is treated as begun and never answered.
        if (nadjen != zahtevi_.end() || nepoznato_) {
            // Acknowledged first: one that ends every start that takes it does not come
            // back for ever.
            if (nadjen == zahtevi_.end()) {
                // The new entry is written as already ended, so a later start takes its next copy
                // as answered.
                Dodaj({oznake_(), true, std::move(sadrzaj)});
                Upisi();
                return {Odluka::JosJednom, zahtevi_.back().oznaka};
            }
            // Ended before it runs, so that a start that dies during this run leaves it answered
            // for the next one.
            nadjen->zavrsen = true;
            Upisi();
            return {Odluka::JosJednom, nadjen->oznaka};
        }
    }
    std::uint64_t oznaka;
    // Mark 0 means none in Preuzimanje, and a mark still running here must not be reused.
    do oznaka = oznake_();
    while (oznaka == 0 || uToku_.count(oznaka) != 0);
    // Content over the limit stays in memory, but Upisi leaves it out of the file.
    const bool zapisiv = sadrzaj.size() <= zapis_preuzetih::kNajvecaVelicina;
    Dodaj({oznaka, false, std::move(sadrzaj)});
    // A first delivery that cannot be recorded still runs normally; a redelivery in that case is
    // ended at once and runs as JosJednom, acknowledged first.
    if ((!zapisiv || !Upisi()) && ponovo) {
        // A later start would not know that this one began it.
        zahtevi_.back().zavrsen = true;
        return {Odluka::JosJednom, oznaka};
    }
    // operator[] creates the empty Zadrzani entry, which marks the run as going on.
    uToku_[oznaka];
    return {Odluka::Pokreni, oznaka};
}

// Returns empty Zadrzani for a mark with no run here, such as a JosJednom one or one that Dodaj
// evicted.
PreuzetiZahtevi::Zadrzani PreuzetiZahtevi::Odgovoren(std::uint64_t oznaka) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Zadrzani zadrzani;
    if (const auto run = uToku_.find(oznaka); run != uToku_.end()) {
        zadrzani = std::move(run->second);
        uToku_.erase(run);
    }
    const auto zahtev = Nadji(oznaka);
    // An entry already ended, or evicted, needs no write.
    if (zahtev != zahtevi_.end() && !zahtev->zavrsen) {
        zahtev->zavrsen = true;
        Upisi();
    }
    return zadrzani;
}

void PreuzetiZahtevi::Potvrdjen(std::uint64_t oznaka) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto zahtev = Nadji(oznaka);
    // An unknown mark, for example one that Dodaj evicted, changes nothing.
    if (zahtev == zahtevi_.end()) return;
    zahtevi_.erase(zahtev);
    Upisi();
}

void PreuzetiZahtevi::NistaSeNeVraca() {
    const std::lock_guard<std::mutex> lock(mutex_);
    Ucitaj();
    // remove_if keeps the order of the unended entries, and the file is rewritten only when
    // something went.
    const auto ostaju =
        std::remove_if(zahtevi_.begin(), zahtevi_.end(), [](const PreuzetZahtev& z) { return z.zavrsen; });
    if (ostaju == zahtevi_.end()) return;
    zahtevi_.erase(ostaju, zahtevi_.end());
    Upisi();
}

std::vector<PreuzetZahtev>::iterator PreuzetiZahtevi::Nadji(std::uint64_t oznaka) {
    return std::find_if(zahtevi_.begin(), zahtevi_.end(), [oznaka](const PreuzetZahtev& z) { return z.oznaka == oznaka; });
}

// The load happens once per object even when it fails; a failed read leaves zahtevi_ as it was and
// sets nepoznato_.
void PreuzetiZahtevi::Ucitaj() {
    if (ucitan_) return;
    ucitan_ = true;
    try {
        zahtevi_ = zapis_preuzetih::Procitaj(putanja_);
    } catch (...) {
        nepoznato_ = true;
        zec::Zapisi(
            "Zapis preuzetih zahteva nije procitan: " + platform::DescribeCurrentError().TextOr("unknown error"), 3);
    }
}

// Returns false after logging when the file cannot be written; the in-memory list stays as it is.
bool PreuzetiZahtevi::Upisi() {
    std::vector<PreuzetZahtev> zapisivi;
    for (const PreuzetZahtev& zahtev : zahtevi_)
        if (zahtev.sadrzaj.size() <= zapis_preuzetih::kNajvecaVelicina) zapisivi.push_back(zahtev);
    try {
        zapis_preuzetih::Upisi(putanja_, zapisivi);
        return true;
    } catch (...) {
        zec::Zapisi("Zapis preuzetih zahteva nije upisan: " + platform::DescribeCurrentError().TextOr("unknown error"),
                    3);
        return false;
    }
}

// The oldest ended entry gives way first, then the oldest one that runs in no start here.
void PreuzetiZahtevi::Dodaj(PreuzetZahtev zahtev) {
    if (zahtevi_.size() >= zapis_preuzetih::kNajviseZahteva) {
        auto izlazi = std::find_if(zahtevi_.begin(), zahtevi_.end(), [](const PreuzetZahtev& z) { return z.zavrsen; });
        if (izlazi == zahtevi_.end())
            izlazi = std::find_if(zahtevi_.begin(), zahtevi_.end(),
                                  [this](const PreuzetZahtev& z) { return uToku_.count(z.oznaka) == 0; });
        // When every entry is running here, the oldest one goes, and so does its run in uToku_, so
        // its later Odgovoren finds nothing to hand back.
        if (izlazi == zahtevi_.end()) izlazi = zahtevi_.begin();
        uToku_.erase(izlazi->oznaka);
        zahtevi_.erase(izlazi);
    }
    zahtevi_.push_back(std::move(zahtev));
}
