#pragma once
// The replay's writes into the shop's database. Statements are committed in groups
// (every kVelicina statements, as many as a batch of the log holds, and at the end), so
// that a batch costs one disk flush rather than one per statement (a flush costs as
// much as dozens of statements), and the read position moves to the group's last id in
// the group's own transaction: statements and position stand or fall together, and a
// crash loses only uncommitted statements together with their position, which the next
// run replays. A statement that fails is undone alone by the server (every statement is
// atomic), so the statements before it stay in the group.
//
// The group's transaction never waits for a row that another transaction holds (the
// till's sale, say): the statement that meets one fails at once, so that the group's
// own locks never keep the till waiting on the replay. A statement that fails is tried
// once more alone, in a transaction of its own with its position, once the group before
// it is committed; alone it waits for a held row as any single statement waits (and it
// may need a column that an earlier statement added, which a transaction sees only
// after its commit). A commit that fails redoes the group one statement per
// transaction, to find the statement at fault.
//
// A statement that would end or replace the transaction (COMMIT, ROLLBACK, SET
// TRANSACTION) or work on its savepoints (SAVEPOINT, ROLLBACK TO SAVEPOINT, RELEASE
// SAVEPOINT) is not run: the group's own transaction decides what is committed, and a
// rollback to a savepoint would undo statements of the group already counted as
// applied, so it counts as applied and only its position is written.
//
// An error after which the attachment no longer answers is the connection's, not a
// statement's: the server has undone the open group, nothing is redone, and the
// connection is let go so that its next use attaches anew.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/statement.h"

class ReplayGrupa {
public:
    static constexpr std::size_t kVelicina = 500;

    // iskaz: the module's statement on the local database, whose text each row replaces.
    explicit ReplayGrupa(db::Statement& iskaz);
    // Rolls back what is not committed.
    ~ReplayGrupa();
    ReplayGrupa(const ReplayGrupa&) = delete;
    ReplayGrupa& operator=(const ReplayGrupa&) = delete;

    struct Ishod {
        // The statement at fault, or with veza the one running when the connection
        // failed; 0: none.
        std::int64_t neuspeli = 0;
        std::string poruka;
        bool veza = false;  // the local connection failed, not a statement
        bool kontrolaTransakcije = false;  // (Primeni) not run, counted as applied
        bool Neuspeh() const { return neuspeli != 0 || veza; }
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
    bool Izvrsi(const std::string& sql);
    void UpisiPolozaj(std::int64_t id);
    void Ponisti() noexcept;
    // After an error: true, with the group given up and the connection closed, when the
    // attachment no longer answers.
    bool VezaPrekinuta() noexcept;
    Ishod PojedinacnoPonovo(std::vector<Red> redovi);

    db::Statement& iskaz_;
    db::Connection& lokalna_;
    db::Statement polozaj_;
    std::unique_lock<std::recursive_mutex> brava_;  // held while a group is open
    std::vector<Red> grupa_;
};
