#include "datamodules/daljinska/kljucevi_racuna.h"

#include <exception>

KljuceviRacuna::~KljuceviRacuna() {
    try {
        Zavrsi();
    } catch (...) {
        // Zavrsi() has let every connection go; the receipt ended in an error already.
    }
}

int KljuceviRacuna::Izvuci(db::Statement& generator, std::string_view izlaz) {
    Ukljuci(generator.GetConnection());
    generator.Run();
    return generator.FieldByName(izlaz).AsInteger();
}

void KljuceviRacuna::Ukljuci(db::Connection& konekcija) {
    for (const Veza& v : veze_)
        if (v.konekcija == &konekcija) return;
    Veza veza{&konekcija, konekcija.Lock(), false};
    if (!konekcija.InTransaction()) {
        konekcija.StartTransaction();
        veza.svoja = true;
    }
    veze_.push_back(std::move(veza));
}

void KljuceviRacuna::Zavrsi() {
    std::exception_ptr prva;
    for (Veza& v : veze_) {
        if (!v.svoja) continue;
        try {
            v.konekcija->Commit();
        } catch (...) {
            if (!prva) prva = std::current_exception();
            try {
                v.konekcija->Rollback();
            } catch (...) {
                // Rollback() lets the transaction go even when the server cannot end it.
            }
        }
    }
    veze_.clear();
    if (prva) std::rethrow_exception(prva);
}
