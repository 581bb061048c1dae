// Writing a dataset's change log back to its table.
#include <algorithm>
#include <map>
#include <optional>

#include "db/dataset.h"
#include "db/statement.h"
#include "db/update_sql.h"
#include "db/update_target.h"
#include "db/fb/work_scope.h"

namespace db {
namespace {

// The connection's transaction with a savepoint around the apply, or a transaction
// begun for the apply alone; the caller holds the connection's lock throughout, so
// no other thread's statement can join a transaction begun here.
class ApplyTransaction {
public:
    // Starts a transaction of its own only when the connection has none; inside a running one the
    // apply is wrapped in a savepoint, so giving up undoes just its own statements and leaves the
    // caller's earlier work.
    explicit ApplyTransaction(Connection& connection) : connection_(connection), own_(!connection.InTransaction()) {
        if (own_) {
            connection_.StartTransaction();
        } else {
            savepoint_.emplace(connection_, true);
        }
    }
    // Rolls back an owned transaction that was never committed, which is how an abandoned or
    // throwing apply leaves the table untouched.
    ~ApplyTransaction() {
        if (!own_) return;  // the savepoint, if still held, rolls back by itself
        try {
            connection_.Rollback();
        } catch (...) {
            // Rollback() lets the transaction go even when the server did not answer.
        }
    }
    ApplyTransaction(const ApplyTransaction&) = delete;
    ApplyTransaction& operator=(const ApplyTransaction&) = delete;

    // own_ is cleared only after Commit() succeeds, so the destructor never rolls back a committed
    // transaction while a failed commit still gets rolled back.
    void Commit() {
        if (own_) {
            connection_.Commit();
            own_ = false;
        } else {
            savepoint_->Commit();
        }
    }

private:
    Connection& connection_;
    bool own_;
    std::optional<WorkScope> savepoint_;
};

}  // namespace

// One pending change: index points into deleted_ or rows_ as deleted says, and order is the
// record's change counter, which fixes the order of replay.
struct DataSet::Change {
    UpdateKind kind;
    bool deleted;  // the record is in deleted_, else in rows_
    std::size_t index;
    std::uint64_t order;
};

struct DataSet::Failure {
    Row row;
    platform::DatabaseError error;
    UpdateKind kind;
};

// A row flagged inserted is sent as an insert even when also modified. Sorting by order replays
// changes as they were made: a delete with order 1 runs before an insert with order 3.
std::vector<DataSet::Change> DataSet::PendingChanges() const {
    std::vector<Change> changes;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].inserted) changes.push_back(Change{UpdateKind::Insert, false, i, rows_[i].change});
        else if (rows_[i].modified) changes.push_back(Change{UpdateKind::Modify, false, i, rows_[i].change});
    }
    for (std::size_t i = 0; i < deleted_.size(); ++i)
        changes.push_back(Change{UpdateKind::Delete, true, i, deleted_[i].change});
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.order < b.order; });
    return changes;
}

void DataSet::Merge(const std::vector<Change>& written) {
    std::vector<std::size_t> gone;
    for (const Change& change : written) {
        if (change.deleted) {
            gone.push_back(change.index);
            continue;
        }
        Row& row = rows_[change.index];
        row.inserted = row.modified = false;
        row.original.clear();
        row.change = 0;
    }
    // Erasing from the highest index down keeps the lower indices valid: for {1, 3}, erasing 1
    // first would shift the record at 3 to 2.
    std::sort(gone.rbegin(), gone.rend());
    for (std::size_t index : gone) deleted_.erase(deleted_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Returns the number of failed changes. A negative maxErrors means no limit; otherwise one failure
// more than maxErrors abandons the apply, so with 0 the first failure commits nothing and with 2
// the third does.
int DataSet::ApplyUpdates(int maxErrors) {
    CheckActive();
    CheckBrowseMode();
    const std::vector<Change> changes = PendingChanges();
    if (changes.empty()) return 0;
    Connection& connection = GetConnection();
    std::vector<Failure> failures;
    {
        auto lock = connection.Lock();
        const UpdateTarget target = ResolveUpdateTarget(connection, defs_, {name_, tableName_, keyFields_, updateMode_});
        // Declared after the lock, the transaction is destroyed before the lock is released, so
        // any rollback runs while no other thread can use the connection.
        ApplyTransaction transaction(connection);
        // Keyed by SQL text, so changes of the same shape share one prepared statement and only
        // rebind their parameters.
        std::map<std::string, std::unique_ptr<Statement>> statements;
        std::vector<Change> written;
        bool abandon = false;
        for (const Change& change : changes) {
            const Row& row = change.deleted ? deleted_[change.index] : rows_[change.index];
            const UpdateCommand command = change.kind == UpdateKind::Insert   ? InsertCommand(target, row.values)
                                          : change.kind == UpdateKind::Modify ? ModifyCommand(target, row.values, row.original)
                                                                              : DeleteCommand(target, row.original);
            try {
                // An empty command runs nothing yet still counts as written, so Merge clears its
                // flags.
                if (!command.sql.empty()) {
                    auto& statement = statements[command.sql];
                    if (!statement) statement = std::make_unique<Statement>(connection, command.sql);
                    for (std::size_t i = 0; i < command.params.Count(); ++i)
                        statement->ParamByName(command.params.At(i).Name()).SetValue(command.params.At(i).Get());
                    const std::int64_t affected = statement->Execute();
                    // A missing record fails only this change; the loop goes on unless the error
                    // limit is passed.
                    if (affected == 0) throw platform::DatabaseError("Record not found or changed by another user");
                    if (affected > 1) {
                        // Not undoable record by record: the whole apply goes back.
                        abandon = true;
                        throw platform::DatabaseError("The change would write " + std::to_string(affected) +
                                                      " records instead of one");
                    }
                }
                written.push_back(change);
            } catch (const platform::DatabaseError& error) {
                failures.push_back(Failure{row, error, change.kind});
                if (abandon || (maxErrors >= 0 && failures.size() > static_cast<std::size_t>(maxErrors))) {
                    abandon = true;
                    break;
                }
            }
        }
        // When abandoned, nothing commits and no row is merged, so every change keeps its flags
        // and stays pending.
        if (!abandon) {
            transaction.Commit();
            Merge(written);
        }
    }
    // Handlers run after the lock is released; reconciling_ points at the failure's copy of the
    // row only during each call and is cleared even when a handler throws.
    for (const Failure& failure : failures) {
        if (!onReconcileError) break;
        reconciling_ = &failure.row;
        try {
            onReconcileError(*this, failure.error, failure.kind);
        } catch (...) {
            reconciling_ = nullptr;
            throw;
        }
        reconciling_ = nullptr;
    }
    return static_cast<int>(failures.size());
}

}  // namespace db
