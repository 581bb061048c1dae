#include "datamodules/daljinska/kljucevi_racuna.h"

#include <algorithm>
#include <exception>

KljuceviRacuna::~KljuceviRacuna() {
    try {
        Zavrsi();
    } catch (...) {
        // Zavrsi() has let every connection go; the receipt ended in an error already.
    }
}

int KljuceviRacuna::Izvuci(db::Statement& generator, std::string_view izlaz) {
    Pridruzi(generator.GetConnection());
    generator.Run();
    return generator.FieldByName(izlaz).AsInteger();
}

void KljuceviRacuna::Pridruzi(db::Connection& konekcija) {
    for (const Veza& v : veze_)
        if (v.konekcija == &konekcija) return;
    Veza veza{&konekcija, konekcija.Lock(), false};
    if (!konekcija.InTransaction()) {
        konekcija.StartTransaction();
        veza.svoja = true;
    }
    if (veze_.empty()) pocetak_ = std::chrono::steady_clock::now();
    veze_.push_back(std::move(veza));
}

void KljuceviRacuna::ZavrsiRacun() {
    if (!veze_.empty() && std::chrono::steady_clock::now() - pocetak_ >= kTrajanjeGrupe) Zavrsi();
}

void KljuceviRacuna::Okoncaj(Veza& veza) {
    if (!veza.svoja) return;
    try {
        veza.konekcija->Commit();
    } catch (...) {
        try {
            veza.konekcija->Rollback();
        } catch (...) {
            // Rollback() lets the transaction go even when the server cannot end it.
        }
        throw;
    }
}

void KljuceviRacuna::Zavrsi(db::Connection& konekcija) {
    const auto veza = std::find_if(veze_.begin(), veze_.end(), [&](const Veza& v) { return v.konekcija == &konekcija; });
    if (veza == veze_.end()) return;
    Veza izdvojena = std::move(*veza);
    veze_.erase(veza);
    Okoncaj(izdvojena);
}

void KljuceviRacuna::Zavrsi() {
    std::exception_ptr prva;
    for (Veza& v : veze_) {
        try {
            Okoncaj(v);
        } catch (...) {
            if (!prva) prva = std::current_exception();
        }
    }
    veze_.clear();
    if (prva) std::rethrow_exception(prva);
}
