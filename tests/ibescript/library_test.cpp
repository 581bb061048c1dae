// The library through its four exported functions, against the Firebird server on
// loopback: the server's log, shutdown and online, restore, script files on the
// script connection and the recompile of procedures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/statement.h"
#include "ibescript/exports.h"
#include "platform/exception.h"
#include "platform/process_start.h"
#include "support/fixture_connection.h"
#include "support/fixture_db.h"
#include "support/services.h"
#include "support/temp_folder.h"

namespace {

// What the library reported during one call; the callbacks run on the calling thread.
struct Reports {
    // errors and progress hold each callback's two strings joined with " | ".
    std::vector<std::string> errors;    // "text | error"
    std::vector<std::string> progress;  // "text | status"
    // Each call reports its result code through OnDone; the tests expect 1 for success and 0 for
    // failure.
    std::vector<int> done;
    std::vector<std::string> connectErrors;

    // Joins errors, progress and connectErrors one per line, leaving out done. The tests use it
    // for failure output and to check that a password appears nowhere.
    std::string All() const {
        std::string all;
        for (const auto* list : {&errors, &progress, &connectErrors}) {
            for (const std::string& line : *list) all += line + "\n";
        }
        return all;
    }
};

// The C callbacks get no context argument, so they write through this pointer; it is set only
// while Capture runs a call.
Reports* current = nullptr;

int OnError(const char* text, const char* error) {
    current->errors.push_back(std::string(text) + " | " + error);
    return 0;
}
int OnProgress(const char* text, const char* status) {
    current->progress.push_back(std::string(text) + " | " + status);
    return 0;
}
int OnDone(const char*, int code) {
    current->done.push_back(code);
    return 0;
}
// Unlike the other callbacks, this one returns 1.
int OnConnectError(const char* message) {
    current->connectErrors.push_back(message);
    return 1;
}

// This works only because the library calls the callbacks synchronously inside call(); a callback
// made after Capture returns would find current null.
Reports Capture(const std::function<void()>& call) {
    Reports reports;
    current = &reports;
    call();
    current = nullptr;
    return reports;
}

Reports RunText(const std::string& script) {
    return Capture([&] { ExecScriptText(script.c_str(), OnError, OnProgress, OnDone); });
}

Reports RunFile(const std::string& path) {
    return Capture([&] { ExecScriptFile(path.c_str(), OnError, OnProgress, OnDone); });
}

Reports ConnectTo(const std::string& text) { return Capture([&] { Connect(text.c_str(), OnConnectError); }); }

std::string Server() {
    const auto& facts = test_support::Services();
    return facts.fbHost + "/" + facts.fbPort;
}

// The text ends with ";" before mode, so Options(p, "Mode=Full") gives "...Password=p;Mode=Full".
// The restore test appends its flags the same way.
std::string Options(const std::string& password, const std::string& mode = "") {
    return "ClientLib=libfbclient.so.2;User=" + test_support::Services().fbUser + "; Password=" + password + ";" + mode;
}

// This is the script connection's own key=value syntax, with the ADMIN role and dialect 3, which
// Connect receives.
std::string ConnectText(const test_support::FixtureDatabase& database, const std::string& password) {
    return "db_name='" + database.ConnectionString() + "';user_name='" + test_support::Services().fbUser +
           "'; password='" + password + "';clientlib='libfbclient.so.2'; sql_role_name=ADMIN; sql_dialect=3;";
}

// The function's non-null result is raised as ERR_EXP, so a failing call ends with done {0}.
std::string StateScript(const char* function, const test_support::FixtureDatabase& database, const std::string& options) {
    return std::string("execute ibeblock as begin err = ") + function + "('" + database.ConnectionString() + "','" +
           options + "'); if (err is not null) then exception ERR_EXP err; end";
}

// Each check opens a fresh connection; only DatabaseError counts as "cannot attach", and any other
// exception propagates.
bool CanAttach(const test_support::FixtureDatabase& database) {
    db::Connection connection(test_support::ConnectionParamsFor(database));
    try {
        connection.Open();
        return true;
    } catch (const platform::DatabaseError&) {
        return false;
    }
}

// The password goes inside the function's option string; if the function leaves no file, the
// script raises its own message.
std::string ServerLogScript(const std::string& password, const std::string& file) {
    return "execute ibeblock as begin ibec_GetServerLog('ServerName=" + Server() + ";User=" +
           test_support::Services().fbUser + "; Password=" + password + ";ClientLib=libfbclient.so.2','" + file +
           "');if (not ibec_FileExists('" + file + "')) then exception ERR_EXP 'Greska prilikom uzimanja serverskog loga.';end";
}

TEST(Library, WritesTheServerLogIntoAFile) {
    test_support::TempFolder folder;
    const std::string file = folder.File("serverLog-05-03-2025.txt");
    const Reports reports = RunText(ServerLogScript(test_support::Services().fbPassword, file));
    EXPECT_EQ(reports.done, std::vector<int>{1});
    EXPECT_TRUE(reports.errors.empty()) << reports.All();
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    // The first progress line belongs to the block that starts running.
    EXPECT_NE(reports.progress.at(0).find(" | Executing IBEBlock..."), std::string::npos);
    EXPECT_EQ(reports.All().find(test_support::Services().fbPassword), std::string::npos);
}

TEST(Library, AServerLogThatCannotBeFetchedFailsTheScriptWithoutShowingThePassword) {
    test_support::TempFolder folder;
    const std::string file = folder.File("serverLog.txt");
    const std::string password = "Wrong-Secret-4711";
    const Reports reports = RunText(ServerLogScript(password, file));
    EXPECT_EQ(reports.done, std::vector<int>{0});
    ASSERT_EQ(reports.errors.size(), 1U);
    EXPECT_NE(reports.errors[0].find(" | Greska prilikom uzimanja serverskog loga."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file));
    // The server's reason comes as the function's progress.
    bool reported = false;
    // rfind with position 0 only matches at the start, so this checks for a line that begins with
    // the function's name.
    for (const std::string& line : reports.progress) reported |= line.rfind("ibec_GetServerLog | ", 0) == 0;
    EXPECT_TRUE(reported) << reports.All();
    EXPECT_EQ(reports.All().find(password), std::string::npos) << reports.All();
    // The option string is echoed with the password masked, which is why the real value is missing
    // from every report.
    EXPECT_NE(reports.All().find("Password=***"), std::string::npos);
}

TEST(Library, ShutsADatabaseDownAndBringsItOnline) {
    test_support::FixtureDatabase database;
    const std::string password = test_support::Services().fbPassword;
    Reports reports = RunText(StateScript("ibec_ShutdownDatabase", database, Options(password, "Mode=Full")));
    EXPECT_EQ(reports.done, std::vector<int>{1}) << reports.All();
    EXPECT_FALSE(CanAttach(database));
    // A database that is already shut down cannot be shut down into the same mode.
    reports = RunText(StateScript("ibec_ShutdownDatabase", database, Options(password, "Mode=Full")));
    EXPECT_EQ(reports.done, std::vector<int>{0});
    // Online in Single mode is accepted on a fully shut-down database, and a second online call
    // without a mode then succeeds too.
    reports = RunText(StateScript("ibec_OnlineDatabase", database, Options(password, "Mode=Single")));
    EXPECT_EQ(reports.done, std::vector<int>{1}) << reports.All();
    reports = RunText(StateScript("ibec_OnlineDatabase", database, Options(password)));
    EXPECT_EQ(reports.done, std::vector<int>{1}) << reports.All();
    EXPECT_TRUE(CanAttach(database));
}

TEST(Library, RestoresABackupIntoANewDatabase) {
    test_support::FixtureDatabase database;
    database.RunSql("create table t (a integer); insert into t values (42); commit;");
    const auto& facts = test_support::Services();
    const std::string backup = database.Folder() + "/copy.fbk";
    // gbak takes its credentials from ISC_USER and ISC_PASSWORD in its environment and gets 60 s
    // to write the backup.
    platform::ProgramRun gbak{"gbak", {"-b", database.ConnectionString(), backup}, "", {{"ISC_USER", facts.fbUser}, {"ISC_PASSWORD", facts.fbPassword}}, ""};
    ASSERT_TRUE(platform::RunAndWait(gbak, std::chrono::seconds(60)).Succeeded());

    const std::string restored = database.Folder() + "/restored.fdb";
    // The flags follow the ";" that Options ends with; CREATE_DATABASE without REPLACE_DATABASE is
    // what makes the second run fail.
    const std::string script = "execute ibeblock as begin err = ibec_RestoreDatabase('" + backup + "','" + restored +
                               "','" + Options(facts.fbPassword) +
                               "OneAtATime;INACTIVE;CREATE_DATABASE',null);if (err is not null) then exception ERR_EXP err; end";
    const Reports reports = RunText(script);
    EXPECT_EQ(reports.done, std::vector<int>{1}) << reports.All();
    db::ConnectionParams parameters = test_support::ConnectionParamsFor(database);
    // The fixture's parameters are reused with only the file changed, so the check opens the
    // restored copy.
    parameters.database = restored;
    {
        db::Connection connection(parameters);
        db::Statement select(connection, "select a from t");
        select.Open();
        EXPECT_EQ(select.FieldByName("A").AsInteger(), 42);
    }
    // Restoring onto an existing database without REPLACE_DATABASE fails.
    EXPECT_EQ(RunText(script).done, std::vector<int>{0});
}

class ScriptConnection : public ::testing::Test {
protected:
    // Every test of this fixture runs on a script connection to its own fixture database; TearDown
    // closes it again.
    void SetUp() override {
        const Reports reports = ConnectTo(ConnectText(database_, test_support::Services().fbPassword));
        ASSERT_TRUE(reports.connectErrors.empty()) << reports.All();
    }
    void TearDown() override { Disconnect(); }

    test_support::FixtureDatabase database_{};
    test_support::TempFolder folder_;
};

TEST_F(ScriptConnection, RunsAScriptFileInOneTransactionThatAFailureRollsBack) {
    // The ";" inside 'x;y' must not split the statement, and "set term ^" lets the procedure body
    // keep its own semicolons.
    folder_.Write("good.sql",
                  "SET SQL DIALECT 3;\ncreate table t (a integer, b varchar(10));\n"
                  "insert into t values (1, 'x;y');\ncommit;\ninsert into t values (2, 'z');\n"
                  "set term ^ ;\ncreate procedure twice (v integer) returns (r integer) as begin r = v * 2; suspend; end^\n"
                  "set term ; ^\n");
    Reports reports = RunFile(folder_.File("good.sql"));
    EXPECT_EQ(reports.done, std::vector<int>{1}) << reports.All();
    EXPECT_EQ(reports.progress.size(), 6U);
    // Both inserts persist, the one before the explicit commit and the one after it, because the
    // script succeeded.
    EXPECT_EQ(database_.QueryColumn("select count(*) from t"), std::vector<std::string>{"2"});
    EXPECT_EQ(database_.QueryColumn("select r from twice(21)"), std::vector<std::string>{"42"});

    // Only the middle statement fails; the count staying at 2 shows that the first insert was
    // rolled back and the third never ran.
    folder_.Write("bad.sql", "insert into t values (3, 'w');\ninsert into missing_table values (1);\ninsert into t values (4, 'v');\n");
    reports = RunFile(folder_.File("bad.sql"));
    EXPECT_EQ(reports.done, std::vector<int>{0});
    ASSERT_EQ(reports.errors.size(), 1U);
    // The error line starts with the failing statement's text without its ";".
    EXPECT_EQ(reports.errors[0].rfind("insert into missing_table values (1) | ", 0), 0U) << reports.errors[0];
    EXPECT_EQ(database_.QueryColumn("select count(*) from t"), std::vector<std::string>{"2"});

    // A file that does not exist fails the same way, with done {0}.
    reports = RunFile(folder_.File("none.sql"));
    EXPECT_EQ(reports.done, std::vector<int>{0});
}

TEST_F(ScriptConnection, RecompilesProceduresWithTheirOwnParameters) {
    database_.RunSql(
        "create domain d_amount numeric(15, 2) default 0;\n"
        "create table r (id integer not null, name varchar(20) character set none);\n"
        "set term ^ ;\n"
        "create procedure p_one (a smallint, b bigint not null, c numeric(9, 3), d double precision, e date, f time,"
        " g timestamp, h char(3), j blob sub_type 1, k boolean, l d_amount, m type of d_amount,"
        " n type of column r.name, i varchar(40) = 'x') returns (total d_amount, t varchar(5)) as begin total = 1; t = 'ok'; suspend; end^\n"
        "create procedure p_two returns (v integer) as begin v = (select count(*) from r); suspend; end^\n"
        "set term ; ^\n");
    // Each parameter becomes one string holding its type codes, scale, precision, length, null
    // flag, mechanism, domain name (left empty for generated RDB$ domains), default source and
    // column source. Comparing the lists before and after the recompile catches any attribute it
    // loses.
    const auto parameters = [this] {
        return database_.QueryColumn(
            "select trim(p.rdb$procedure_name) || '.' || trim(p.rdb$parameter_name) || ':' || p.rdb$parameter_type"
            " || ':' || f.rdb$field_type || ':' || coalesce(f.rdb$field_sub_type, 0) || ':' || coalesce(f.rdb$field_scale, 0)"
            " || ':' || coalesce(f.rdb$field_precision, 0) || ':' || coalesce(f.rdb$character_length, 0)"
            " || ':' || coalesce(p.rdb$null_flag, 0) || ':' || coalesce(p.rdb$parameter_mechanism, 0)"
            " || ':' || iif(p.rdb$field_source starting with 'RDB$', '', trim(p.rdb$field_source))"
            " || ':' || coalesce(cast(p.rdb$default_source as varchar(100)), '') || ':' || coalesce(p.rdb$relation_name, '')"
            " from rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = p.rdb$field_source"
            " where p.rdb$system_flag = 0"
            " order by p.rdb$procedure_name, p.rdb$parameter_type, p.rdb$parameter_number");
    };
    const std::vector<std::string> before = parameters();
    // 17 rows: p_one has fourteen inputs (a to n, plus i) and two outputs, and p_two has one
    // output.
    ASSERT_EQ(before.size(), 17U) << ::testing::PrintToString(before);
    const Reports reports =
        RunText("execute ibeblock as begin err = ibec_RecompileProcedure(0, '');if (err <> '') then exception ERR_EXP err;  end");
    EXPECT_EQ(reports.done, std::vector<int>{1}) << reports.All();
    EXPECT_EQ(parameters(), before);
    // Thirteen arguments are passed, so i falls back to its default.
    EXPECT_EQ(database_.QueryColumn("select t from p_one(1, 2, 3.5, 4, current_date, current_time, current_timestamp,"
                                    " 'abc', 'blob', true, 5, 6, 'n')"),
              std::vector<std::string>{"ok"});
    EXPECT_EQ(database_.QueryColumn("select v from p_two"), std::vector<std::string>{"0"});
    // Both user procedures must still be marked valid after the recompile.
    EXPECT_EQ(database_.QueryColumn("select count(*) from rdb$procedures where rdb$valid_blr = 1 and rdb$system_flag = 0"),
              std::vector<std::string>{"2"});
}

TEST(Library, AConnectionThatFailsIsReportedWithoutItsPassword) {
    test_support::FixtureDatabase database;
    const std::string password = "Another-Wrong-Secret";
    // A wrong password yields exactly one connect error, whose text must not contain that
    // password.
    Reports reports = ConnectTo(ConnectText(database, password));
    ASSERT_EQ(reports.connectErrors.size(), 1U);
    EXPECT_EQ(reports.All().find(password), std::string::npos) << reports.All();
    // A text with no credentials and a database name that does not exist also gives exactly one
    // error.
    reports = ConnectTo("db_name='x'; sql_dialect=1;");
    EXPECT_EQ(reports.connectErrors.size(), 1U);
    // Without a connection, SQL has nowhere to run; disconnecting stays harmless.
    EXPECT_EQ(Disconnect(), 1);
    reports = RunText("select 1 from rdb$database;");
    // Plain SQL without a script connection ends with done {0}, and its first error names the
    // missing connection.
    EXPECT_EQ(reports.done, std::vector<int>{0});
    EXPECT_NE(reports.errors.at(0).find("No database connection"), std::string::npos);
}

}  // namespace
