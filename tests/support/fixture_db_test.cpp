/*
 * Checks that a fixture database runs a script, answers a query and throws on a failing statement,
 * and that its folder is gone once it is destroyed.
 */
#include "support/fixture_db.h"

#include <gtest/gtest.h>

#include <filesystem>

using test_support::FixtureDatabase;

TEST(FixtureDatabase, CreatesRunsAndDrops) {
    std::string folder;
    {
        FixtureDatabase db;
        folder = db.Folder();
        db.RunSql("CREATE TABLE T (A INTEGER); COMMIT; INSERT INTO T VALUES (7); INSERT INTO T VALUES (8); COMMIT;");
        EXPECT_EQ(db.QueryColumn("SELECT A FROM T ORDER BY A"), (std::vector<std::string>{"7", "8"}));
        // A missing table makes isql-fb fail under SET BAIL ON, which RunSql turns into
        // std::runtime_error.
        EXPECT_THROW(db.RunSql("INSERT INTO NO_SUCH_TABLE VALUES (1);"), std::runtime_error);
    }
    // folder was copied out before the scope ended, so it can still be checked after the
    // destructor.
    EXPECT_FALSE(std::filesystem::exists(folder));
}
