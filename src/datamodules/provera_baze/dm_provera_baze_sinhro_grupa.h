#pragma once
// The replay's writes into the shop's database. Every replayed statement runs together
// with the update of the read position to its id, and the two stand or fall together:
// both run under a savepoint that a failure of either rolls back. Statements are
// committed in groups (every kVelicina statements and at the end), so that a batch
// costs a few disk flushes rather than one per statement; a crash loses only
// uncommitted statements together with their positions, which the next run replays.
//
// A statement that fails after others of its group is tried once more alone, once the
// group before it is committed (it may need a column that an earlier statement added,
// which a transaction sees only after its commit). A commit that fails redoes the
// group one statement per transaction, to find the statement at fault.
//
// A statement that would end or replace the transaction (COMMIT, ROLLBACK, SET
// TRANSACTION) is not run: the group's own transaction decides what is committed, so
// it counts as applied and only its position is written.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/statement.h"

class ReplayGrupa {
public:
    static constexpr std::size_t kVelicina = 50;

    // iskaz: the module's statement on the local database, whose text each row replaces.
    explicit ReplayGrupa(db::Statement& iskaz);
    // Rolls back what is not committed.
    ~ReplayGrupa();
    ReplayGrupa(const ReplayGrupa&) = delete;
    ReplayGrupa& operator=(const ReplayGrupa&) = delete;

    struct Ishod {
        std::int64_t neuspeli = 0;  // the statement at fault; 0: none
        std::string poruka;
        bool kontrolaTransakcije = false;  // (Primeni) not run, counted as applied
        bool Neuspeh() const { return neuspeli != 0; }
    };
    // Applies the statement and moves the read position to id. On failure nothing of that
    // statement stays, every statement before it is committed, and the failed one is
    // named (an earlier one of the group when the group's commit refused it).
    Ishod Primeni(std::int64_t id, const std::string& sql);
    // Commits what is applied; a failure as with Primeni.
    Ishod Zavrsi();

private:
    struct Red {
        std::int64_t id;
        std::string sql;
    };

    // False when the statement controls the transaction and was not run.
    bool Izvrsi(std::int64_t id, const std::string& sql);
    void Ponisti() noexcept;
    Ishod PojedinacnoPonovo(std::vector<Red> redovi);

    db::Statement& iskaz_;
    db::Connection& lokalna_;
    db::Statement tacka_;
    db::Statement povratak_;
    db::Statement polozaj_;
    std::unique_lock<std::recursive_mutex> brava_;  // held while a group is open
    std::vector<Red> grupa_;
};
