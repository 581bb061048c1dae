// The texts of the library: option strings and connect texts, password masking and
// how a database name splits into its server and path.
#include <gtest/gtest.h>

#include "ibescript/connect_text.h"
#include "ibescript/masking.h"
#include "ibescript/options.h"
#include "ibescript/script_error.h"
#include "ibescript/target.h"

namespace ibescript {
namespace {

// Keys compare without regard to case, and keys and values are trimmed. A single-quoted value may
// hold ';' and uses '' for one quote, a name without '=' is a flag, and 'Empty=' gives an empty
// value rather than no value.
TEST(Options, ReadsValuesFlagsAndQuotedValues) {
    const Options options(
        "ClientLib=/usr/lib/libfbclient.so.2;User=SYSDBA; Password=se cret ;Mode=Single;OneAtATime;"
        " db_name='localhost/3050:/a;b.fdb';user_name='o''brien';Empty=;");
    EXPECT_EQ(options.ValueOr("clientlib", ""), "/usr/lib/libfbclient.so.2");
    EXPECT_EQ(options.ValueOr("USER", ""), "SYSDBA");
    EXPECT_EQ(options.ValueOr("Password", ""), "se cret");  // key and value trimmed
    EXPECT_EQ(options.ValueOr("Mode", ""), "Single");
    EXPECT_TRUE(options.HasFlag("oneatatime"));
    // Mode carries a value, so it does not count as a flag.
    EXPECT_FALSE(options.HasFlag("Mode"));
    EXPECT_EQ(options.ValueOr("db_name", ""), "localhost/3050:/a;b.fdb");
    EXPECT_EQ(options.ValueOr("user_name", ""), "o'brien");
    EXPECT_EQ(options.Value("Empty"), std::optional<std::string>(""));
    EXPECT_FALSE(options.Value("missing").has_value());
}

// After each "password" key, in any case, everything up to the next ';' or the end becomes ***. A
// quoted value is replaced together with its quotes, and in the third case the blank before the
// value goes as well. The word without '=' is left alone.
TEST(MaskCredentials, HidesEveryPasswordValueUpToTheNextSemicolon) {
    const struct {
        const char* text;
        const char* masked;
    } cases[] = {
        {"ServerName=localhost/3050;User=SYSDBA; Password=geheim;ClientLib=x", "ServerName=localhost/3050;User=SYSDBA; Password=***;ClientLib=x"},
        {"db_name='x';user_name='u';password='it''s';clientlib='y'", "db_name='x';user_name='u';password=***;clientlib='y'"},
        {"PASSWORD = abc", "PASSWORD =***"},
        {"a password is needed", "a password is needed"},
        {"no secrets here", "no secrets here"},
    };
    for (const auto& c : cases) EXPECT_EQ(MaskCredentials(c.text), c.masked) << c.text;
}

// The text splits at the first ':' into server and path. A single letter before ':' is taken as a
// drive and stays in the path, and with no ':' the whole text is the path and the server is empty.
TEST(SplitTarget, TellsServerFromPath) {
    const struct {
        const char* text;
        const char* server;
        const char* path;
    } cases[] = {
        {"localhost/3050:/var/db//shop.fdb", "localhost/3050", "/var/db//shop.fdb"},
        {"server:C:\\db\\shop.fdb", "server", "C:\\db\\shop.fdb"},
        {"C:\\db\\shop.fdb", "", "C:\\db\\shop.fdb"},
        {"/var/db/shop.fdb", "", "/var/db/shop.fdb"},
        {"shop", "", "shop"},
    };
    for (const auto& c : cases) {
        const Target target = SplitTarget(c.text);
        EXPECT_EQ(target.server, c.server) << c.text;
        EXPECT_EQ(target.path, c.path) << c.text;
    }
}

// db_name is split the way SplitTarget splits it, and quoted values lose their quotes and doubled
// quotes. A text without db_name throws ScriptError, and so does one with only db_name and
// sql_dialect=1.
TEST(ConnectText, GivesTheConnectionOfTheDatabaseAndAccount) {
    const auto parameters = ParseConnectText(
        "db_name='localhost/3050:/db//x.fdb';user_name='SYSDBA'; password='p;w''d';clientlib='/lib/fb.so'; "
        "sql_role_name=ADMIN; sql_dialect=3;");
    EXPECT_EQ(parameters.server, "localhost/3050");
    EXPECT_EQ(parameters.database, "/db//x.fdb");
    EXPECT_EQ(parameters.user, "SYSDBA");
    EXPECT_EQ(parameters.password, "p;w'd");
    EXPECT_EQ(parameters.role, "ADMIN");
    EXPECT_THROW(ParseConnectText("user_name=SYSDBA;"), ScriptError);
    EXPECT_THROW(ParseConnectText("db_name=x; sql_dialect=1;"), ScriptError);
}

}  // namespace
}  // namespace ibescript
