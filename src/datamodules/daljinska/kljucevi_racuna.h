#pragma once
// The key draws of a day's receipts in few transactions. A receipt draws a dozen keys
// from the generators of the central and the local database, and each commit costs a
// forced write of the database file. So a connection's transaction begins at its first
// draw (or when the upload joins its reads to it) and is committed when the group of
// receipts has lasted long enough, or earlier on demand: the central one before every
// request to the central service, so that no central transaction waits on the service.
// Meanwhile the connection's lock is held, so that no other thread's statement joins it.
//
// The transaction is committed, never rolled back, also when a receipt is given up:
// a rollback does not undo a generator, and whatever else the procedures write stays as
// it would with a commit after every draw.
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/statement.h"
#include "db/value.h"

class KljuceviRacuna {
public:
    // How long a group of receipts keeps its transactions open at most (give or take one
    // receipt): every shop shares the central database.
    static constexpr std::chrono::milliseconds kTrajanjeGrupe{500};

    KljuceviRacuna() = default;
    ~KljuceviRacuna();  // Zavrsi(), without its error
    KljuceviRacuna(const KljuceviRacuna&) = delete;
    KljuceviRacuna& operator=(const KljuceviRacuna&) = delete;

    // Runs the generator in its connection's transaction and returns the output
    // parameter as an integer; a key drawn ahead for it is taken instead. Throws what
    // beginning or running it throws.
    int Izvuci(db::Statement& generator, std::string_view izlaz);

    // Draws ahead, in one exchange with the server, the keys that the next Izvuci calls
    // of these generators (all on one connection, each an EXECUTE PROCEDURE of a
    // procedure without inputs) will take: the procedures run in the order given, as
    // those calls would run them, and every output of each is kept, so that Izvuci reads
    // the one it names whatever else the procedure returns. The outputs are read from
    // the database's metadata once a group. Keys still waiting when the group ends are
    // dropped (a receipt given up).
    void Unapred(const std::vector<db::Statement*>& generatori);

    // The connection's statements run in the group's transaction from now on (begun
    // here when the connection has none). Throws what beginning it throws.
    void Pridruzi(db::Connection& konekcija);

    // A receipt is complete: the group ends (Zavrsi) once it has lasted kTrajanjeGrupe.
    void ZavrsiRacun();

    // Commits the transaction begun here on that connection, if any, and lets the
    // connection go; throws the commit's error.
    void Zavrsi(db::Connection& konekcija);

    // Commits the transactions begun here and lets their connections go, every one of
    // them even when a commit fails; then throws the first commit's error.
    void Zavrsi();

private:
    // One output of a procedure: its name and the domain that types it.
    struct Izlaz {
        std::string ime;
        std::string domen;
    };
    // One run's outputs by name, as the procedure returned them.
    using Red = std::vector<std::pair<std::string, db::Value>>;
    struct Veza {
        db::Connection* konekcija;
        std::unique_lock<std::recursive_mutex> brava;
        bool svoja;  // begun here; a transaction that was open already is its owner's to end
    };
    // Commits (or, failing that, rolls back) one connection's own transaction; throws
    // the commit's error after the rollback.
    static void Okoncaj(Veza& veza);
    // The outputs of the named procedures on that connection, in their order, read in
    // one query for those not known in this group yet. Throws platform::DatabaseError
    // for a procedure without outputs.
    void UpoznajIzlaze(db::Connection& konekcija, const std::vector<std::string>& procedure);

    std::vector<Veza> veze_;
    std::chrono::steady_clock::time_point pocetak_;  // of the group: its first transaction
    std::map<const db::Statement*, std::deque<Red>> unapred_;  // runs drawn ahead, per generator
    // The outputs of the group's procedures, by connection and procedure name: a
    // connection may reach another database by the next group.
    std::map<std::pair<const db::Connection*, std::string>, std::vector<Izlaz>> izlazi_;
    std::map<std::string, std::unique_ptr<db::Statement>> blokovi_;  // by their text
};
