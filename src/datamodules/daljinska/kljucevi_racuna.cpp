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
    const auto unapred = unapred_.find(&generator);
    if (unapred != unapred_.end() && !unapred->second.empty()) {
        const int kljuc = unapred->second.front();
        unapred->second.pop_front();
        return kljuc;
    }
    Pridruzi(generator.GetConnection());
    generator.Run();
    return generator.FieldByName(izlaz).AsInteger();
}

void KljuceviRacuna::Unapred(const std::vector<db::Statement*>& generatori) {
    if (generatori.empty()) return;
    // EXECUTE BLOCK RETURNS (K1 BIGINT, ...) AS BEGIN EXECUTE PROCEDURE P RETURNING_VALUES :K1; ... SUSPEND; END:
    // one row of all the keys.
    std::string izlazi, pozivi;
    for (std::size_t i = 0; i < generatori.size(); ++i) {
        const std::string k = "K" + std::to_string(i + 1);
        izlazi += (i == 0 ? "" : ", ") + k + " BIGINT";
        pozivi += generatori[i]->Sql() + " RETURNING_VALUES :" + k + "; ";
    }
    const std::string tekst = "EXECUTE BLOCK RETURNS (" + izlazi + ") AS BEGIN " + pozivi + "SUSPEND; END";
    db::Connection& konekcija = generatori.front()->GetConnection();
    std::unique_ptr<db::Statement>& blok = blokovi_[tekst];
    Pridruzi(konekcija);
    if (blok && &blok->GetConnection() == &konekcija) {
        blok->Run();
    } else {
        // The first run prepares it (a verbatim text might otherwise run unprepared and
        // drop its outputs); later runs skip the count of rows changed.
        blok = std::make_unique<db::Statement>(konekcija);
        blok->SetVerbatimSql(tekst);
        blok->Execute();
    }
    for (std::size_t i = 0; i < generatori.size(); ++i) unapred_[generatori[i]].push_back(blok->Field(i).AsInteger());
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
    unapred_.clear();
    // The blocks go with the group: a connection may be gone before the next one.
    blokovi_.clear();
    if (prva) std::rethrow_exception(prva);
}
