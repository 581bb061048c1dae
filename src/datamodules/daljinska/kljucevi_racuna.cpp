/*
 * Hands out generator keys inside per-connection transactions that this object begins and holds
 * under each connection's lock. Pridruzi joins a connection to the group. Izvuci takes a key
 * either from a queue that Unapred filled or by running the generator. Unapred fetches several
 * calls' keys with one EXECUTE BLOCK, typing its outputs by the domains that UpoznajIzlaze reads
 * from the metadata. The queues, known outputs and prepared blocks last only for the group: Zavrsi
 * commits the transactions begun here, releases the locks and clears them, and ZavrsiRacun calls
 * it once kTrajanjeGrupe has passed.
 */
#include "datamodules/daljinska/kljucevi_racuna.h"

#include <algorithm>
#include <exception>
#include <sstream>

#include "platform/exception.h"
#include "platform/text.h"

KljuceviRacuna::~KljuceviRacuna() {
    try {
        Zavrsi();
    } catch (...) {
        // Zavrsi() has let every connection go; the receipt ended in an error already.
    }
}

namespace {

// The procedure of "EXECUTE PROCEDURE NAME", as the metadata spells it: a quoted name as
// written, any other in capitals.
std::string NazivProcedure(const std::string& sql) {
    // Takes the first three words. For example, "execute procedure p(1);" gives naziv "p(1);",
    // which is cut at "(" to "p" and returned as "P". A name written in double quotes is returned
    // without them and with its case kept.
    std::istringstream reci(sql);
    std::string izvrsi, procedura, naziv;
    reci >> izvrsi >> procedura >> naziv;
    naziv = naziv.substr(0, naziv.find_first_of("(;"));
    if (!platform::SameText(izvrsi, "EXECUTE") || !platform::SameText(procedura, "PROCEDURE") || naziv.empty())
        throw platform::DatabaseError("Not a procedure call: " + sql);
    if (naziv.size() > 2 && naziv.front() == '"' && naziv.back() == '"') return naziv.substr(1, naziv.size() - 2);
    return platform::UpperCase(naziv);
}

// A metadata name as a quoted identifier, which keeps its case and any character.
std::string SaNavodnicima(const std::string& ime) {
    // Doubles any inner quote, so ab"c becomes "ab""c".
    std::string tekst = "\"";
    for (const char c : ime) tekst += c == '"' ? std::string("\"\"") : std::string(1, c);
    return tekst + "\"";
}

}  // namespace

// A queued run is removed before its outputs are searched, so a name it lacks still uses the run
// up. Names match without regard to case. Otherwise the generator's connection joins the group,
// and the generator runs under its lock and transaction.
int KljuceviRacuna::Izvuci(db::Statement& generator, std::string_view izlaz) {
    const auto unapred = unapred_.find(&generator);
    if (unapred != unapred_.end() && !unapred->second.empty()) {
        const Red red = std::move(unapred->second.front());
        unapred->second.pop_front();
        for (const auto& [ime, vrednost] : red)
            if (platform::SameText(ime, izlaz)) return vrednost.AsInteger();
        throw platform::DatabaseError("Field '" + std::string(izlaz) + "' not found");
    }
    Pridruzi(generator.GetConnection());
    generator.Run();
    return generator.FieldByName(izlaz).AsInteger();
}

// Every call uses the first generator's connection. An empty list does nothing.
void KljuceviRacuna::Unapred(const std::vector<db::Statement*>& generatori) {
    if (generatori.empty()) return;
    db::Connection& konekcija = generatori.front()->GetConnection();
    Pridruzi(konekcija);
    std::vector<std::string> procedure;
    for (const db::Statement* generator : generatori) procedure.push_back(NazivProcedure(generator->Sql()));
    UpoznajIzlaze(konekcija, procedure);
    // EXECUTE BLOCK RETURNS (K1 TYPE OF <domain>, ...) AS BEGIN EXECUTE PROCEDURE P
    // RETURNING_VALUES :K1, ...; ... SUSPEND; END: one row of every output of every call.
    std::string izlazi, pozivi;
    // Outputs are numbered across all calls. Two procedures with one output each give RETURNS (K1
    // TYPE OF <domain>, K2 TYPE OF <domain>), then each call's RETURNING_VALUES :K1 and :K2, and
    // SUSPEND returns them as one row. A generator listed twice runs twice and queues two runs.
    std::size_t broj = 0;
    for (std::size_t i = 0; i < generatori.size(); ++i) {
        std::string vrednosti;
        for (const Izlaz& izlaz : izlazi_.at({&konekcija, procedure[i]})) {
            const std::string k = "K" + std::to_string(++broj);
            izlazi += (broj == 1 ? "" : ", ") + k + " TYPE OF " + SaNavodnicima(izlaz.domen);
            vrednosti += (vrednosti.empty() ? ":" : ", :") + k;
        }
        pozivi += generatori[i]->Sql() + " RETURNING_VALUES " + vrednosti + "; ";
    }
    const std::string tekst = "EXECUTE BLOCK RETURNS (" + izlazi + ") AS BEGIN " + pozivi + "SUSPEND; END";
    // operator[] leaves an empty pointer for a new text. A block is reused only on the same
    // connection; otherwise it is replaced.
    std::unique_ptr<db::Statement>& blok = blokovi_[tekst];
    if (blok && &blok->GetConnection() == &konekcija) {
        blok->Run();
    } else {
        // The first run prepares it (a verbatim text might otherwise run unprepared and
        // drop its outputs); later runs skip the count of rows changed.
        blok = std::make_unique<db::Statement>(konekcija);
        blok->SetVerbatimSql(tekst);
        blok->Execute();
    }
    // Fields are read in the same order as the K numbering, so field 0 is K1.
    std::size_t polje = 0;
    for (std::size_t i = 0; i < generatori.size(); ++i) {
        Red red;
        for (const Izlaz& izlaz : izlazi_.at({&konekcija, procedure[i]})) red.emplace_back(izlaz.ime, blok->Field(polje++));
        unapred_[generatori[i]].push_back(std::move(red));
    }
}

// Queries only the procedures not yet known for this connection, each once. Two new names give
// ":P0, :P1". The trim drops the padding of the system columns. The order by parameter number
// follows the order in which RETURNING_VALUES assigns the outputs.
void KljuceviRacuna::UpoznajIzlaze(db::Connection& konekcija, const std::vector<std::string>& procedure) {
    std::vector<std::string> nove;
    for (const std::string& p : procedure)
        if (!izlazi_.count({&konekcija, p}) && std::find(nove.begin(), nove.end(), p) == nove.end()) nove.push_back(p);
    if (nove.empty()) return;
    std::string uslov;
    for (std::size_t i = 0; i < nove.size(); ++i) uslov += (i == 0 ? ":P" : ", :P") + std::to_string(i);
    db::Statement upit(konekcija,
                       "select trim(p.rdb$procedure_name) as PROCEDURA, trim(p.rdb$parameter_name) as IME,\r\n"
                       "       trim(p.rdb$field_source) as DOMEN\r\n"
                       "from rdb$procedure_parameters p\r\n"
                       "where p.rdb$parameter_type = 1 and p.rdb$package_name is null and\r\n"
                       "      p.rdb$procedure_name in (" + uslov + ")\r\n"
                       "order by p.rdb$procedure_name, p.rdb$parameter_number");
    for (std::size_t i = 0; i < nove.size(); ++i) upit.ParamByName("P" + std::to_string(i)).SetAsString(nove[i]);
    std::map<std::string, std::vector<Izlaz>> procitano;
    for (upit.Open(); !upit.Eof(); upit.Next())
        procitano[upit.FieldByName("PROCEDURA").AsString()].push_back(
            {upit.FieldByName("IME").AsString(), upit.FieldByName("DOMEN").AsString()});
    upit.Close();
    // A procedure that returned no output rows throws. Procedures stored before it in this loop
    // stay known.
    for (const std::string& p : nove) {
        auto izlazi = procitano.find(p);
        if (izlazi == procitano.end()) throw platform::DatabaseError("Procedure " + p + " has no output parameters");
        izlazi_[{&konekcija, p}] = std::move(izlazi->second);
    }
}

// A connection already in the group is left as it is. The lock is taken before the transaction
// check, and a transaction found open stays its owner's to end. The group's start time is set by
// its first connection.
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

// With a group begun at 0 ms, a receipt finished at 300 ms leaves the group open, and one finished
// at 520 ms ends it.
void KljuceviRacuna::ZavrsiRacun() {
    if (!veze_.empty() && std::chrono::steady_clock::now() - pocetak_ >= kTrajanjeGrupe) Zavrsi();
}

// Only a transaction begun here is ended. A failed commit is followed by a rollback, and then the
// commit's error is rethrown.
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

// The entry leaves veze_ before the commit, so its lock is released when izdvojena goes out of
// scope, even if the commit throws.
void KljuceviRacuna::Zavrsi(db::Connection& konekcija) {
    const auto veza = std::find_if(veze_.begin(), veze_.end(), [&](const Veza& v) { return v.konekcija == &konekcija; });
    if (veza == veze_.end()) return;
    Veza izdvojena = std::move(*veza);
    veze_.erase(veza);
    Okoncaj(izdvojena);
}

// Every transaction is attempted and only the first error is kept. The clear releases all the
// locks before that error is rethrown.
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
    izlazi_.clear();
    // The blocks go with the group: a connection may be gone before the next one.
    blokovi_.clear();
    if (prva) std::rethrow_exception(prva);
}
