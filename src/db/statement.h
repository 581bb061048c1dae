#pragma once
// One SQL statement on a connection, with ":NAME" parameters that are always bound,
// never pasted into the text. It is prepared once and reused while the attachment
// lasts. Run it with Execute() (rows affected; the outputs of EXECUTE PROCEDURE are
// then readable by name), over an array of parameter rows with ExecuteArray(), or
// open it as a forward cursor. Outside a transaction of the connection, each run
// commits on its own; a cursor commits when it reaches its end or is closed.
// A statement must not outlive its connection, and serves one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/field_type.h"
#include "db/params.h"
#include "db/value.h"

namespace db {

struct ParsedSql;

class Statement {
public:
    explicit Statement(Connection& connection, std::string sql = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void SetConnection(Connection& connection);
    Connection& GetConnection() const;
    // Parameters that keep their name keep their value.
    void SetSql(std::string sql);
    // Takes the text as the server should see it, without ":NAME" parameters: for
    // statements that come from elsewhere and run as they are (replicated SQL, repair
    // scripts), where ":var" may be a PSQL variable of an EXECUTE BLOCK.
    void SetVerbatimSql(std::string sql);
    const std::string& Sql() const;

    Params& Parameters();
    // Throws platform::DatabaseError "Parameter 'X' not found".
    Param& ParamByName(std::string_view name);

    // COMMIT, ROLLBACK (RETAIN or not), SET TRANSACTION and the savepoint statements
    // (SAVEPOINT, ROLLBACK TO SAVEPOINT, RELEASE SAVEPOINT), as the server classifies the
    // text once prepared; a text that may run unprepared (statement_kind.h) is none of
    // them, and is answered without asking the server. The first three would end or
    // replace the transaction the connection runs them in, so Execute, ExecuteArray and
    // Open refuse them with platform::DatabaseError before they run: transactions are the
    // connection's (StartTransaction, Commit, Rollback). A savepoint statement runs, inside
    // the connection's transaction; a caller that gathers statements of other
    // transactions into one of its own leaves it out, as it leaves out the others.
    bool ControlsTransaction();

    // Every parameter must have been given a value (NULL included), else
    // platform::DatabaseError "No value for parameter 'X'". Server errors come as
    // platform::DatabaseError with the server's text.
    std::int64_t Execute();
    // Execute for a caller that never reads the count: one exchange with the server less.
    // A verbatim text not yet prepared that may run unprepared (statement_kind.h) runs
    // so, in a single exchange, and whatever it returns (procedure outputs, RETURNING)
    // is dropped: a caller that reads them calls Execute.
    void Run();
    // One prepared statement run once per row, all rows in one transaction: all are
    // written or, when one fails, none ("Array row N: " and the server's text, N
    // counted from 0). A name a row does not give binds NULL. Returns rows affected.
    std::int64_t ExecuteArray(const std::vector<Params>& rows);
    // ExecuteArray for a caller that never reads the count: one exchange with the server
    // less for each row.
    void RunArray(const std::vector<Params>& rows);

    // A statement that only reads may say so: outside a transaction of the connection
    // it then runs in a read-only transaction, which ends without a write to the
    // database file (one that writes is refused by the server). Inside the
    // connection's transaction it runs there as any other.
    void SetReadOnly(bool readOnly);

    void Open();  // on the first row, or at Eof() when there is none
    bool Active() const;
    bool Eof() const;
    void Next();
    void Close();

    // The result's columns and the current row (after Open, or after Execute of a
    // statement with outputs); at the end the last row stays readable, and a result
    // without rows reads as NULLs.
    const std::vector<FieldDef>& FieldDefs() const;
    const std::vector<Value>& Row() const;
    const Value& Field(std::size_t index) const;
    // Case-insensitive; throws platform::DatabaseError "Field 'X' not found".
    const Value& FieldByName(std::string_view name) const;

private:
    std::int64_t RunOwn(bool countAffected);
    std::int64_t RunRows(const std::vector<Params>& rows, bool countAffected);
    void Replace(ParsedSql parsed, std::string sql);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace db
