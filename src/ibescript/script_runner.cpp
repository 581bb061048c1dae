/*
 * Runs a whole script: ScriptReader yields the statements, blocks are parsed and run with the
 * built-in function table, and SQL goes to SqlWork. SqlWork classifies each statement by its first
 * words and manages the single transaction on the session connection. Progress is reported before
 * every statement, with credentials masked. The first platform or standard exception ends the run,
 * rolls back, and is reported through the error and done callbacks together with the statement
 * that was running.
 */
#include "ibescript/script_runner.h"

#include "db/connection.h"
#include "db/statement.h"
#include "ibescript/block.h"
#include "ibescript/block_runner.h"
#include "ibescript/functions.h"
#include "ibescript/lexer.h"
#include "ibescript/masking.h"
#include "ibescript/script_error.h"
#include "ibescript/script_reader.h"

namespace ibescript {
namespace {

constexpr const char* kBlockStatus = "Executing IBEBlock...";
constexpr const char* kSqlStatus = "Executing statement...";

enum class SqlKind { Statement, Definition, Commit, Rollback, Setting };

// Only the first two tokens decide. COMMIT and ROLLBACK are recognised by the first word, SET SQL,
// SET NAMES and SET AUTODDL are settings, and the listed verbs are definitions. Anything else,
// including empty text, is an ordinary statement.
SqlKind KindOf(std::string_view sql) {
    Lexer lexer(sql);
    const Token first = lexer.Next();
    const Token second = lexer.Next();
    if (first.IsWord("commit")) return SqlKind::Commit;
    if (first.IsWord("rollback")) return SqlKind::Rollback;
    if (first.IsWord("set") && (second.IsWord("sql") || second.IsWord("names") || second.IsWord("autoddl"))) {
        return SqlKind::Setting;
    }
    for (const char* word : {"create", "alter", "drop", "recreate", "declare", "grant", "revoke", "comment"}) {
        if (first.IsWord(word)) return SqlKind::Definition;
    }
    return SqlKind::Statement;
}

// SET NAMES and SET AUTODDL return at once and change nothing. SET SQL must be followed by DIALECT
// 3, so SET SQL DIALECT 1 throws.
void CheckSetting(std::string_view sql) {
    Lexer lexer(sql);
    lexer.Next();
    if (!lexer.Next().IsWord("sql")) return;
    if (!lexer.Next().IsWord("dialect")) throw ScriptError("Unknown SET SQL command");
    if (lexer.Next().text != "3") throw ScriptError("Only SQL dialect 3 is supported");
}

class SqlWork {
public:
    explicit SqlWork(db::Connection* connection) : connection_(connection) {}

    void Run(std::string_view sql) {
        switch (KindOf(sql)) {
            case SqlKind::Setting:
                CheckSetting(sql);
                return;
            case SqlKind::Commit:
                Need().Commit();
                return;
            case SqlKind::Rollback:
                Need().Rollback();
                return;
            // Pending work is committed before the definition runs, so the rollback after a
            // failing definition cannot undo it.
            case SqlKind::Definition:
                Need().Commit();
                Execute(sql);
                return;
            case SqlKind::Statement:
                // A transaction is started on the first ordinary statement and again after each
                // COMMIT or ROLLBACK. With no connection, Need throws before anything runs.
                if (!Need().InTransaction()) connection_->StartTransaction();
                Execute(sql);
                return;
        }
    }

    // Without a connection there is nothing to end, so a script made only of blocks and settings
    // can succeed with no session.
    void Finish(bool succeeded) {
        if (connection_ == nullptr) return;
        if (succeeded) {
            connection_->Commit();
        } else {
            connection_->Rollback();
        }
    }

private:
    db::Connection& Need() {
        if (connection_ == nullptr) throw ScriptError("No database connection: Connect first");
        return *connection_;
    }

    void Execute(std::string_view sql) {
        db::Statement statement(*connection_);
        statement.SetVerbatimSql(std::string(sql));
        statement.Execute();
    }

    db::Connection* connection_;
};

// A missing progress callback counts as a result of 0.
int Progress(const Callbacks& callbacks, const std::string& text, const std::string& status) {
    return callbacks.onProgress != nullptr ? callbacks.onProgress(text.c_str(), status.c_str()) : 0;
}

}  // namespace

int RunScript(std::string_view script, db::Connection* session, const Callbacks& callbacks) {
    SqlWork work(session);
    const FunctionTable functions =
        BuiltInFunctions(session, [&callbacks](const std::string& function, const std::string& error) {
            Progress(callbacks, function, MaskCredentials(error));
        });
    std::string current;
    std::string error;
    try {
        ScriptReader reader{std::string(script)};
        while (const auto statement = reader.Next()) {
            // The statement is masked once, so both the progress text and the final failure report
            // show only the masked form.
            current = MaskCredentials(statement->text);
            if (statement->kind == ScriptStatement::Kind::Block) {
                Progress(callbacks, current, kBlockStatus);
                RunBlock(ParseBlock(statement->text), functions);
            } else {
                Progress(callbacks, current, kSqlStatus);
                work.Run(statement->text);
            }
        }
        work.Finish(true);
        if (callbacks.onDone != nullptr) callbacks.onDone("Script executed", 1);
        return 1;
    } catch (const platform::Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = e.what();
    }
    // A failure of the rollback is swallowed, so the original error is the one that gets reported.
    try {
        work.Finish(false);
    } catch (...) {
        // The connection may be gone with the error; the script has failed either way.
    }
    error = MaskCredentials(error);
    if (callbacks.onError != nullptr) callbacks.onError(current.c_str(), error.c_str());
    // The done callback gets the masked failing statement and code 0. If the failure happened
    // before any statement was read, that text is empty.
    if (callbacks.onDone != nullptr) callbacks.onDone(current.c_str(), 0);
    return 0;
}

}  // namespace ibescript
