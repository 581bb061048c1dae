/*
 * Implements Statement around an Impl that keeps the parsed text, its prepared form tied to a
 * connection generation, the parameter values and an open cursor. Every public call takes the
 * connection's lock, and a WorkScope supplies the attachment and transaction for the work. Prepare
 * reuses the prepared handle while the connection's generation is unchanged and otherwise prepares
 * again. Each run closes an open cursor first, fills the input message from values ordered by
 * slots, executes and commits its scope. An open cursor keeps its own scope and registers Impl
 * with the connection, and Finish unregisters it and commits when the cursor ends.
 */
#include "db/statement.h"

#include "db/fb/connection_access.h"
#include "db/fb/input_message.h"
#include "db/fb/output_row.h"
#include "db/sql_params.h"
#include "db/statement_kind.h"
#include "db/fb/work_scope.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace db {
namespace {

const std::vector<FieldDef> kNoFields;

// The types that would end or replace the scope's transaction, which PrepareToRun refuses;
// savepoint statements are tracked apart in savepoint.
bool EndsTransaction(unsigned type) {
    return type == isc_info_sql_stmt_commit || type == isc_info_sql_stmt_rollback ||
           type == isc_info_sql_stmt_start_trans;
}

}  // namespace

// Derives from AttachmentUser so that an open cursor can be registered with the connection and
// abandoned through it.
struct Statement::Impl final : AttachmentUser {
    Connection* connection;
    std::string sql;
    ParsedSql parsed;
    // True after SetVerbatimSql: parsed.text is the text as given, with no names or slots.
    bool verbatim = false;
    Params params;

    fb::Owned<Firebird::IStatement> prepared;
    // A current generation that differs means the prepared handle belongs to an earlier attachment
    // and must be prepared again.
    std::uint64_t preparedGeneration = 0;
    bool endsTransaction = false;
    bool savepoint = false;  // SAVEPOINT, ROLLBACK TO SAVEPOINT, RELEASE SAVEPOINT
    TransactionAccess access = TransactionAccess::ReadWrite;
    std::unique_ptr<fb::InputMessage> input;
    std::unique_ptr<fb::OutputRow> output;

    // The open cursor's own scope, kept for the cursor's life so that each fetched row decodes
    // against the same attachment and transaction.
    std::unique_ptr<WorkScope> cursorScope;
    fb::Owned<Firebird::IResultSet> cursor;
    bool active = false;
    bool eof = true;
    std::vector<Value> row;

    explicit Impl(Connection& c) : connection(&c) {}

    // Drops the cursor and its scope without committing or unregistering, leaving active false, so
    // a later Finish does nothing more.
    void Abandon() noexcept override {
        cursor.Reset();
        cursorScope.reset();
        active = false;
        eof = true;
    }

    // The messages are built from the handle's metadata, so they go together with it and the next
    // Prepare starts over.
    void Forget() {
        prepared.Reset();
        input.reset();
        output.reset();
    }

    void Prepare(const WorkScope& scope) {
        const std::uint64_t generation = ConnectionAccess::Generation(*connection);
        if (PreparedFor(generation)) return;
        Forget();
        fb::Status status;
        fb::Owned<Firebird::IStatement> statement(scope.Attachment()->prepare(
            status.get(), scope.Transaction(), static_cast<unsigned>(parsed.text.size()), parsed.text.c_str(), 3,
            Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        status.Check();
        const unsigned type = statement->getType(status.get());
        status.Check();
        fb::Owned<Firebird::IMessageMetadata> in(statement->getInputMetadata(status.get()));
        status.Check();
        fb::Owned<Firebird::IMessageMetadata> out(statement->getOutputMetadata(status.get()));
        status.Check();
        auto inputMessage = std::make_unique<fb::InputMessage>(std::move(in));
        // The server's count of "?" must match slots. "SELECT ?, :a" has 2 against 1 and throws
        // here, before any member is set, so the statement stays unprepared.
        if (inputMessage->Count() != parsed.slots.size())
            throw platform::DatabaseError("The statement has " + std::to_string(inputMessage->Count()) +
                                          " parameters where " + std::to_string(parsed.slots.size()) +
                                          " are named");
        output = std::make_unique<fb::OutputRow>(std::move(out));
        input = std::move(inputMessage);
        endsTransaction = EndsTransaction(type);
        savepoint = type == isc_info_sql_stmt_savepoint;
        // Set last, so PreparedFor is true only once everything above has succeeded.
        prepared = std::move(statement);
        preparedGeneration = generation;
    }

    bool PreparedFor(std::uint64_t generation) const { return prepared && preparedGeneration == generation; }

    // A text from elsewhere, not prepared, whose first words show it leaves the
    // transaction alone and returns no rows runs as it is: one exchange with the server
    // instead of a prepare and an execute. Such texts rarely run twice.
    bool RunsUnprepared() const {
        // Once the text has been prepared on this generation, the prepared path is used instead.
        return verbatim && !PreparedFor(ConnectionAccess::Generation(*connection)) &&
               MayRunUnprepared(parsed.text);
    }

    // No input or output message: verbatim texts have no slots, and anything the text returns is
    // dropped.
    void RunUnprepared(const WorkScope& scope) const {
        fb::Status status;
        scope.Attachment()->execute(status.get(), scope.Transaction(), static_cast<unsigned>(parsed.text.size()),
                                    parsed.text.c_str(), 3, nullptr, nullptr, nullptr, nullptr);
        status.Check();
    }

    // Prepared, and fit to run: running a transaction-control statement would leave the
    // scope with a transaction that the server has already ended.
    void PrepareToRun(const WorkScope& scope) {
        Prepare(scope);
        if (endsTransaction)
            throw platform::DatabaseError(
                "COMMIT, ROLLBACK and SET TRANSACTION do not run as statements: the connection begins and ends "
                "its transactions");
    }

    // The values of one single run, every named parameter given.
    std::vector<const Value*> OwnValues() const {
        // Checked once per name, so a name written three times needs a single value.
        for (std::size_t i = 0; i < parsed.names.size(); ++i)
            if (!params.At(i).Assigned())
                throw platform::DatabaseError("No value for parameter '" + parsed.names[i] + "'");
        std::vector<const Value*> values;
        values.reserve(parsed.slots.size());
        // One pointer per "?", repeating the value of a name written more than once.
        for (std::size_t slot : parsed.slots) values.push_back(&params.At(slot).Get());
        return values;
    }

    std::vector<const Value*> RowValues(const Params& rowParams) const {
        // Static, so the pointers to it stay valid after this returns.
        static const Value null;
        std::vector<const Value*> values;
        values.reserve(parsed.slots.size());
        for (std::size_t slot : parsed.slots) {
            const Param* param = rowParams.Find(parsed.names[slot]);
            values.push_back(param ? &param->Get() : &null);
        }
        return values;
    }

    // Asking for the count of rows affected is one more exchange with the server.
    enum class Count { Affected, Skipped };

    std::int64_t RunOnce(const WorkScope& scope, const std::vector<const Value*>& values,
                         Count count = Count::Affected) {
        input->Fill(values, scope.Attachment(), scope.Transaction());
        // Outputs (EXECUTE PROCEDURE, RETURNING) need an output buffer, which is decoded into row
        // after the run.
        const bool outputs = !output->Defs().empty();
        fb::Status status;
        prepared->execute(status.get(), scope.Transaction(), input->Metadata(), input->Buffer(),
                          outputs ? output->Metadata() : nullptr, outputs ? output->Buffer() : nullptr);
        status.Check();
        std::int64_t affected = 0;
        // Skipped saves the getAffectedRecords exchange and returns 0.
        if (count == Count::Affected) {
            affected = static_cast<std::int64_t>(prepared->getAffectedRecords(status.get()));
            status.Check();
        }
        // row holds the outputs of the last run; in RunRows each row's run overwrites the previous
        // one.
        if (outputs) output->Decode(row, scope.Attachment(), scope.Transaction());
        return affected;
    }

    void Fetch() {
        fb::Status status;
        const int result = cursor->fetchNext(status.get(), output->Buffer());
        if (result == Firebird::IStatus::RESULT_OK) {
            output->Decode(row, cursorScope->Attachment(), cursorScope->Transaction());
            return;
        }
        // A failed fetch ends the cursor without committing its scope, then throws the server's
        // error.
        if (status.Failed()) {
            Finish(false);
            status.Check();
        }
        // End of data: the cursor's scope commits, and the last decoded row stays readable.
        Finish(true);
    }

    void Finish(bool commit) {
        // eof is set even when no cursor is open.
        eof = true;
        if (!active) return;
        active = false;
        ConnectionAccess::Unregister(*connection, this);
        // Moved out first, so the members are already cleared if Commit throws and the statement
        // reads as closed.
        auto scope = std::move(cursorScope);
        cursor.Reset();
        if (commit) scope->Commit();
    }
};

Statement::Statement(Connection& connection, std::string sql) : impl_(std::make_unique<Impl>(connection)) {
    SetSql(std::move(sql));
}

Statement::~Statement() {
    auto lock = impl_->connection->Lock();
    try {
        impl_->Finish(true);
    } catch (...) {
        // Nothing can report it here; the transaction has been rolled back instead.
    }
    // Runs even when Finish threw, since the exception is swallowed above.
    impl_->Forget();
}

void Statement::SetConnection(Connection& connection) {
    Close();
    // The same connection keeps the statement prepared: nothing else changes.
    if (&connection == impl_->connection) return;
    {
        // Dropped under the old connection's lock, since the handle belongs to that connection.
        auto lock = impl_->connection->Lock();
        impl_->Forget();
    }
    impl_->connection = &connection;
}

Connection& Statement::GetConnection() const { return *impl_->connection; }

void Statement::SetSql(std::string sql) {
    ParsedSql parsed = TranslateParams(sql);
    Replace(std::move(parsed), std::move(sql));
    impl_->verbatim = false;
}

void Statement::SetVerbatimSql(std::string sql) {
    // No names or slots: the text reaches the server exactly as given.
    ParsedSql parsed{sql, {}, {}};
    Replace(std::move(parsed), std::move(sql));
    impl_->verbatim = true;
}

void Statement::Replace(ParsedSql parsed, std::string sql) {
    Close();
    auto lock = impl_->connection->Lock();
    impl_->Forget();
    impl_->parsed = std::move(parsed);
    impl_->sql = std::move(sql);
    // Values carry over by name: after ":a, :b" is replaced by ":b, :c", b keeps its value and c
    // starts unassigned.
    Params fresh(impl_->parsed.names);
    for (std::size_t i = 0; i < fresh.Count(); ++i)
        if (const Param* old = impl_->params.Find(fresh.At(i).Name()); old && old->Assigned())
            fresh.At(i).SetValue(old->Get());
    impl_->params = std::move(fresh);
    // The old row no longer matches the new text's columns.
    impl_->row.clear();
}

const std::string& Statement::Sql() const { return impl_->sql; }

Params& Statement::Parameters() { return impl_->params; }

Param& Statement::ParamByName(std::string_view name) { return impl_->params.ByName(name); }

bool Statement::ControlsTransaction() {
    // What may run unprepared leaves the transaction alone.
    if (MayRunUnprepared(impl_->parsed.text)) return false;
    auto lock = impl_->connection->Lock();
    // Preparing needs a scope; the prepared type then answers, and the handle is kept for the next
    // run.
    WorkScope scope(*impl_->connection, false);
    impl_->Prepare(scope);
    return impl_->endsTransaction || impl_->savepoint;
}

void Statement::SetReadOnly(bool readOnly) {
    impl_->access = readOnly ? TransactionAccess::ReadOnly : TransactionAccess::ReadWrite;
}

std::int64_t Statement::RunOwn(bool countAffected) {
    auto lock = impl_->connection->Lock();
    Close();
    WorkScope scope(*impl_->connection, false, impl_->access);
    std::int64_t affected = 0;
    // Only Run takes the unprepared path, because Execute must report a count.
    if (!countAffected && impl_->RunsUnprepared()) {
        impl_->RunUnprepared(scope);
    } else {
        impl_->PrepareToRun(scope);
        affected = impl_->RunOnce(scope, impl_->OwnValues(), countAffected ? Impl::Count::Affected : Impl::Count::Skipped);
    }
    // Reached only after the run succeeded; an exception leaves this scope uncommitted.
    scope.Commit();
    return affected;
}

std::int64_t Statement::Execute() { return RunOwn(true); }

void Statement::Run() { RunOwn(false); }

std::int64_t Statement::ExecuteArray(const std::vector<Params>& rows) { return RunRows(rows, true); }

void Statement::RunArray(const std::vector<Params>& rows) { RunRows(rows, false); }

std::int64_t Statement::RunRows(const std::vector<Params>& rows, bool countAffected) {
    auto lock = impl_->connection->Lock();
    Close();
    // One scope for all rows, committed only after the last row succeeds, so one failure keeps
    // every row out.
    WorkScope scope(*impl_->connection, true);
    impl_->PrepareToRun(scope);
    const Impl::Count count = countAffected ? Impl::Count::Affected : Impl::Count::Skipped;
    std::int64_t affected = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        try {
            affected += impl_->RunOnce(scope, impl_->RowValues(rows[i]), count);
        } catch (const platform::DatabaseError& error) {
            // The row index is prefixed and the SQL code kept: a failure on the third row reads
            // "Array row 2: ...".
            throw platform::DatabaseError("Array row " + std::to_string(i) + ": " + error.Message(), error.SqlCode());
        }
    }
    scope.Commit();
    return affected;
}

void Statement::Open() {
    auto lock = impl_->connection->Lock();
    Close();
    // On the heap so it can move into Impl and outlive Open while the cursor stays open.
    auto scope = std::make_unique<WorkScope>(*impl_->connection, false, impl_->access);
    impl_->PrepareToRun(*scope);
    const auto values = impl_->OwnValues();
    impl_->input->Fill(values, scope->Attachment(), scope->Transaction());
    fb::Status status;
    fb::Owned<Firebird::IResultSet> cursor(impl_->prepared->openCursor(status.get(), scope->Transaction(),
                                                                       impl_->input->Metadata(), impl_->input->Buffer(),
                                                                       impl_->output->Metadata(), 0));
    status.Check();
    // Members are set only after openCursor succeeded; a throw before this releases the scope and
    // leaves the statement closed.
    impl_->cursor = std::move(cursor);
    impl_->cursorScope = std::move(scope);
    impl_->active = true;
    impl_->eof = false;
    ConnectionAccess::Register(*impl_->connection, impl_.get());
    // NULLs first, so a result without rows reads as NULLs.
    impl_->row.assign(impl_->output->Defs().size(), Value());
    // Fetching now puts Open on the first row, so Eof is already meaningful on return.
    impl_->Fetch();
}

bool Statement::Active() const {
    auto lock = impl_->connection->Lock();
    return impl_->active;
}

bool Statement::Eof() const {
    auto lock = impl_->connection->Lock();
    return impl_->eof;
}

void Statement::Next() {
    auto lock = impl_->connection->Lock();
    // After the end, Next does nothing.
    if (impl_->active) impl_->Fetch();
}

void Statement::Close() {
    auto lock = impl_->connection->Lock();
    impl_->Finish(true);
}

const std::vector<FieldDef>& Statement::FieldDefs() const {
    // Before any prepare, and after the text is replaced, there are no columns.
    return impl_->output ? impl_->output->Defs() : kNoFields;
}

const std::vector<Value>& Statement::Row() const { return impl_->row; }

const Value& Statement::Field(std::size_t index) const {
    if (index >= impl_->row.size())
        throw platform::DatabaseError("Field index " + std::to_string(index) + " out of range");
    return impl_->row[index];
}

const Value& Statement::FieldByName(std::string_view name) const {
    const auto& defs = FieldDefs();
    // Also bounded by row, which stays empty when the text was prepared but not yet run; the first
    // matching name wins.
    for (std::size_t i = 0; i < defs.size() && i < impl_->row.size(); ++i)
        if (platform::SameText(defs[i].name, name)) return impl_->row[i];
    throw platform::DatabaseError("Field '" + std::string(name) + "' not found");
}

}  // namespace db
