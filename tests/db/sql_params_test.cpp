/*
 * TranslateParams rewrites each ":NAME" into a "?" placeholder. It returns the new text, the
 * distinct names in order of first appearance, and for each "?" the index of its name in that
 * list. Colons inside quoted strings, quoted identifiers, comments, array slices and unterminated
 * quotes or comments are left untouched.
 */
#include <gtest/gtest.h>

#include "db/sql_params.h"

namespace {

TEST(TranslateParams, ReplacesNamesOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        const char* text;
        std::vector<std::string> names;
        // There is one slot for each "?" in text order, and it indexes into names. In the second
        // case, ":SR" and ":sr" both map to slot 0 under the first spelling "SR", and ":X" maps to
        // slot 1, which gives {0, 0, 1}.
        std::vector<std::size_t> slots;
    };
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :A", "SELECT * FROM T WHERE A = ?", {"A"}, {0}},
        {"WHERE (R.ID = :SR OR :sr = -1) AND X = :X", "WHERE (R.ID = ? OR ? = -1) AND X = ?", {"SR", "X"}, {0, 0, 1}},
        {"WHERE A = ':X' AND B = :B", "WHERE A = ':X' AND B = ?", {"B"}, {0}},
        {"SELECT 'it''s :X' || :Y FROM R", "SELECT 'it''s :X' || ? FROM R", {"Y"}, {0}},
        {"SELECT \"A:B\", \"q\"\":Z\" FROM T WHERE C = :C", "SELECT \"A:B\", \"q\"\":Z\" FROM T WHERE C = ?", {"C"}, {0}},
        {"SELECT 1 -- :X\nFROM T WHERE A = :A", "SELECT 1 -- :X\nFROM T WHERE A = ?", {"A"}, {0}},
        {"/* :X\n:Y */ SELECT :A FROM R", "/* :X\n:Y */ SELECT ? FROM R", {"A"}, {0}},
        {"SELECT '12:30' FROM RDB$DATABASE", "SELECT '12:30' FROM RDB$DATABASE", {}, {}},
        {"SELECT A[1:2] FROM T", "SELECT A[1:2] FROM T", {}, {}},
        {"select first  :BROJ_RACUNA  Z.IDZ,", "select first  ?  Z.IDZ,", {"BROJ_RACUNA"}, {0}},
        {"VALUES (:N0, :o1$, :_x)", "VALUES (?, ?, ?)", {"N0", "o1$", "_x"}, {0, 1, 2}},
        {"SELECT 'open :X", "SELECT 'open :X", {}, {}},
        {"SELECT 1 /* open :X", "SELECT 1 /* open :X", {}, {}},
    };
    // Each expectation prints the input SQL, so a failure shows which case broke.
    for (const auto& c : cases) {
        const db::ParsedSql parsed = db::TranslateParams(c.sql);
        EXPECT_EQ(parsed.text, c.text) << c.sql;
        EXPECT_EQ(parsed.names, c.names) << c.sql;
        EXPECT_EQ(parsed.slots, c.slots) << c.sql;
    }
}

}  // namespace
