// Cutting scripts into statements, and the block language: parsing and running blocks
// with functions of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ibescript/block.h"
#include "ibescript/block_runner.h"
#include "ibescript/functions.h"
#include "ibescript/script_error.h"
#include "ibescript/script_reader.h"
#include "support/temp_folder.h"

namespace ibescript {
namespace {

using Kind = ScriptStatement::Kind;

// Collects every statement the reader yields as kind and text pairs, calling Next until it returns
// an empty result, so a test can compare a whole script in one step; a ScriptError thrown by the
// reader passes straight through to the caller.
std::vector<std::pair<Kind, std::string>> Statements(const std::string& script) {
    std::vector<std::pair<Kind, std::string>> all;
    ScriptReader reader(script);
    while (const auto statement = reader.Next()) all.emplace_back(statement->kind, statement->text);
    return all;
}

TEST(ScriptReader, CutsAtTheTerminatorOutsideTextsCommentsAndBlocks) {
    const struct {
        std::string script;
        std::vector<std::pair<Kind, std::string>> statements;
    } cases[] = {
        {"create table t (a int);\ninsert into t values (1);\n",
         {{Kind::Sql, "create table t (a int)"}, {Kind::Sql, "insert into t values (1)"}}},
        {"insert into t values ('a;b'); -- c;d\n/* e;f */ update \"x;y\" set a = 1",
         {{Kind::Sql, "insert into t values ('a;b')"}, {Kind::Sql, "update \"x;y\" set a = 1"}}},
        {"set term ^ ;\ncreate procedure p as begin exit; end^\nset term ; ^\nselect 1 from rdb$database;",
         {{Kind::Sql, "create procedure p as begin exit; end"}, {Kind::Sql, "select 1 from rdb$database"}}},
        {"execute ibeblock as begin if (1 = 1) then begin x = 'end;'; end end commit;",
         {{Kind::Block, "execute ibeblock as begin if (1 = 1) then begin x = 'end;'; end end"}, {Kind::Sql, "commit"}}},
        {"EXECUTE IBEBLOCK AS BEGIN f('a'); END;\n;;  ", {{Kind::Block, "EXECUTE IBEBLOCK AS BEGIN f('a'); END"}}},
    };
    // The script is streamed on failure so the case that broke is named.
    for (const auto& c : cases) EXPECT_EQ(Statements(c.script), c.statements) << c.script;
}

// Each script leaves something open: a quote, a comment, a block without its end, or a 'set term'
// line that is never ended.
TEST(ScriptReader, RefusesWhatIsNeverClosed) {
    for (const char* script : {"insert into t values ('a);", "select 1 /* from", "execute ibeblock as begin x = 1;",
                               "set term ;"}) {
        EXPECT_THROW(Statements(script), ScriptError) << script;
    }
}

// Records the calls of "f" and answers with the value the test sets.
struct Recorder {
    // One entry per call of "f", holding its arguments as AsText gives them, in call order.
    std::vector<std::vector<std::string>> calls;
    // Returned by every call of "f"; a test changes it between runs to steer the block.
    Value answer;

    // Starts from the built-in functions, built with a null first argument and a callback that
    // ignores both of its strings, and then adds "f". The lambda captures this, so the table must
    // not outlive the Recorder.
    FunctionTable Table() {
        FunctionTable table = BuiltInFunctions(nullptr, [](const std::string&, const std::string&) {});
        table["f"] = [this](const std::vector<Value>& arguments) {
            std::vector<std::string> texts;
            for (const Value& argument : arguments) texts.push_back(argument.AsText());
            calls.push_back(texts);
            return answer;
        };
        return table;
    }
};

// Builds a fresh table, parses and runs the block, and returns the ScriptError message if parsing
// or running throws one, or an empty string when the block completes; other exceptions are not
// caught.
std::string RaisedBy(const std::string& text, Recorder& recorder) {
    const FunctionTable table = recorder.Table();
    try {
        RunBlock(ParseBlock(text), table);
    } catch (const ScriptError& e) {
        return e.Message();
    }
    return "";
}

// The block raises f's answer only when it is not null. With the answer not yet set nothing is
// raised, and the recorded arguments show the connect text reaching f unchanged, inner semicolons
// and space included.
TEST(Block, RaisesTheErrorThatAFunctionReturns) {
    const std::string online =
        "execute ibeblock as begin err = F('localhost/3050:/db//x.fdb','ClientLib=/lib/fb.so;User=SYSDBA; "
        "Password=pw;Mode=Single'); if (err is not null) then exception ERR_EXP err; end";
    Recorder recorder;
    EXPECT_EQ(RaisedBy(online, recorder), "");
    ASSERT_EQ(recorder.calls.size(), 1U);
    EXPECT_EQ(recorder.calls[0],
              (std::vector<std::string>{"localhost/3050:/db//x.fdb", "ClientLib=/lib/fb.so;User=SYSDBA; Password=pw;Mode=Single"}));
    recorder.answer = Value::Text("shutdown failed");
    EXPECT_EQ(RaisedBy(online, recorder), "shutdown failed");

    // This block raises when the answer differs from ''. Both an empty text and a null answer
    // leave it running, because comparing null with '' is not true.
    const std::string recompile =
        "execute ibeblock as begin err = f(0, '');if (err <> '') then exception ERR_EXP err;  end";
    recorder.answer = Value::Text("");
    EXPECT_EQ(RaisedBy(recompile, recorder), "");
    recorder.answer = Value::Text("procedure P is invalid");
    EXPECT_EQ(RaisedBy(recompile, recorder), "procedure P is invalid");
    recorder.answer = Value::Null();  // null compares with nothing
    EXPECT_EQ(RaisedBy(recompile, recorder), "");
}

// The block calls f and then raises its fixed message when ibec_FileExists is false. The cases
// expect true only for an existing file, and false both for a missing file and for a folder.
TEST(Block, TestsWhetherAFileIsThere) {
    test_support::TempFolder folder;
    folder.Write("there.txt", "x");
    // The path is spliced between single quotes as it is, with no quote doubling.
    const auto script = [&](const std::string& file) {
        return "execute ibeblock as begin f('x','" + file + "');if (not ibec_FileExists('" + file +
               "')) then exception ERR_EXP 'Greska prilikom uzimanja serverskog loga.';end";
    };
    Recorder recorder;
    EXPECT_EQ(RaisedBy(script(folder.File("there.txt")), recorder), "");
    EXPECT_EQ(RaisedBy(script(folder.File("missing.txt")), recorder), "Greska prilikom uzimanja serverskog loga.");
    EXPECT_EQ(RaisedBy(script(folder.Path()), recorder), "Greska prilikom uzimanja serverskog loga.");  // a folder is no file
}

// Checks that a nested begin/end runs, that f receives 'x', 2 and null as "x", "2" and "", and
// that an exception without text reports its name. The second block shows that an unassigned
// variable tests as null and that the last statement before 'end' needs no ';'.
TEST(Block, RunsNestedStatementsAndNamesAnExceptionWithoutMessage) {
    Recorder recorder;
    EXPECT_EQ(RaisedBy("execute ibeblock as begin a = 'x'; if (a = 'x') then begin f(a, 2, null); exception E; end end",
                       recorder),
              "E");
    EXPECT_EQ(recorder.calls.at(0), (std::vector<std::string>{"x", "2", ""}));
    EXPECT_EQ(RaisedBy("execute ibeblock as begin if (missing is null) then exception E 'never set' end", recorder),
              "never set");
}

// Each text has one fault: an assignment with no value, a missing 'as', two calls with no ';'
// between them, text after the final end, a function absent from the table, or a text used as a
// condition. Each must give a non-empty message.
TEST(Block, RefusesWhatItCannotRun) {
    Recorder recorder;
    for (const char* text : {"execute ibeblock as begin x = ; end", "execute ibeblock begin end",
                             "execute ibeblock as begin f('a') g('b'); end", "execute ibeblock as begin end extra",
                             "execute ibeblock as begin unknown_function(1); end",
                             "execute ibeblock as begin if ('text') then f(); end"}) {
        EXPECT_NE(RaisedBy(text, recorder), "") << text;
    }
}

}  // namespace
}  // namespace ibescript
