#pragma once
// The key draws of one receipt in one transaction per connection. A receipt draws a
// dozen keys from the generators of the central and the local database, and each commit
// of a draw of its own costs a forced write of the database file. So a connection's
// transaction begins at its first draw and ends when the receipt's rows are complete.
// Meanwhile the connection's lock is held, so that no other thread's statement joins it.
//
// The transaction is committed, never rolled back, also when the receipt is given up:
// a rollback does not undo a generator, and whatever else the procedures write stays as
// it would with a commit after every draw.
#include <mutex>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/statement.h"

class KljuceviRacuna {
public:
    KljuceviRacuna() = default;
    ~KljuceviRacuna();  // Zavrsi(), without its error
    KljuceviRacuna(const KljuceviRacuna&) = delete;
    KljuceviRacuna& operator=(const KljuceviRacuna&) = delete;

    // Runs the generator in its connection's transaction and returns the output
    // parameter as an integer. Throws what beginning or running it throws.
    int Izvuci(db::Statement& generator, std::string_view izlaz);

    // Commits the transactions begun here and lets their connections go, every one of
    // them even when a commit fails; then throws the first commit's error.
    void Zavrsi();

private:
    struct Veza {
        db::Connection* konekcija;
        std::unique_lock<std::recursive_mutex> brava;
        bool svoja;  // begun here; a transaction that was open already is its owner's to end
    };
    void Ukljuci(db::Connection& konekcija);

    std::vector<Veza> veze_;
};
