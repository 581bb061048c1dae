// The first words of a statement decide whether it may run unprepared: only words that
// surely name a statement leaving the transaction alone and returning no rows say so,
// and nothing a comment hides or leaves in doubt gets past.
#include <gtest/gtest.h>

#include <string>

#include "db/statement_kind.h"

namespace {

struct Case {
    const char* sql;
    const char* firstWord;
    bool unprepared;
};

const Case kCases[] = {
    {"INSERT INTO T VALUES (1)", "INSERT", true},
    {"insert into t values (1)", "insert", true},
    {"  \t\r\n UPDATE T SET A = 1", "UPDATE", true},
    {"Update or insert into T (A) values (1) matching (A)", "Update", true},
    {"DELETE FROM T", "DELETE", true},
    {"MERGE INTO T USING S ON T.A = S.A WHEN MATCHED THEN DELETE", "MERGE", true},
    {"EXECUTE PROCEDURE P", "EXECUTE", true},
    {"execute /* p */ procedure P", "execute", true},
    // A block may return rows; the prepared way has room for them.
    {"execute block as begin end", "execute", false},
    {"EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END", "EXECUTE", false},
    {"EXECUTE", "EXECUTE", false},
    {"CREATE TABLE T (A INTEGER)", "CREATE", true},
    {"ALTER TABLE T ADD B INTEGER", "ALTER", true},
    {"DROP TABLE T", "DROP", true},
    {"RECREATE TABLE T (A INTEGER)", "RECREATE", true},
    {"CREATE OR ALTER PROCEDURE P AS BEGIN END", "CREATE", true},
    // Creating a database is no statement: run as one it would do nothing.
    {"CREATE DATABASE '/tmp/x.fdb'", "CREATE", false},
    {"create /* nova */ schema '/tmp/x.fdb'", "create", false},
    {"CREATE", "CREATE", false},
    {"/* kasa 3 */ INSERT INTO T VALUES (1)", "INSERT", true},
    {"-- kasa 3\r\nINSERT INTO T VALUES (1)", "INSERT", true},
    {"-- a\n/* b */\n-- c\nDELETE FROM T", "DELETE", true},
    {"INSERT/**/INTO T VALUES (1)", "INSERT", true},
    // Whatever controls the transaction, or may.
    {"COMMIT", "COMMIT", false},
    {"commit", "commit", false},
    {"commit work", "commit", false},
    {" rollback retain", "rollback", false},
    {"ROLLBACK WORK RETAIN", "ROLLBACK", false},
    {"set transaction", "set", false},
    {"SET TRANSACTION READ ONLY SNAPSHOT", "SET", false},
    {"/* INSERT */ COMMIT", "COMMIT", false},
    {"-- INSERT\nCOMMIT", "COMMIT", false},
    {"/* a */ /* b */ rollback", "rollback", false},
    // Only a whole word counts.
    {"INSERTCOMMIT", "INSERTCOMMIT", false},
    {"UPDATE_LOG", "UPDATE_LOG", false},
    {"DELETE$", "DELETE$", false},
    // Other kinds go the prepared way, the server telling their type.
    {"SELECT 1 FROM RDB$DATABASE", "SELECT", false},
    {"WITH X AS (SELECT 1 A FROM RDB$DATABASE) SELECT A FROM X", "WITH", false},
    {"SAVEPOINT S1", "SAVEPOINT", false},
    {"GRANT SELECT ON T TO PUBLIC", "GRANT", false},
    // Nothing a reader could doubt: no word, a comment that never ends, a line comment
    // whose end depends on how a lone carriage return is read.
    {"", "", false},
    {"   ", "", false},
    {"(INSERT)", "", false},
    {"\"INSERT\" INTO T", "", false},
    {"/* INSERT INTO T VALUES (1)", "", false},
    {"/* COMMIT */", "", false},
    {"-- only a comment", "", false},
    {"-- x\rCOMMIT\nINSERT INTO T VALUES (1)", "", false},
    {"-- x\rINSERT INTO T VALUES (1)\nCOMMIT", "", false},
};

TEST(StatementKind, OnlyASureFirstWordLeavesTheServerUnasked) {
    for (const Case& c : kCases) {
        EXPECT_EQ(std::string(db::FirstWord(c.sql)), c.firstWord) << c.sql;
        EXPECT_EQ(db::MayRunUnprepared(c.sql), c.unprepared) << c.sql;
    }
}

}  // namespace
