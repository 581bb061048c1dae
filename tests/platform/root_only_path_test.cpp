// Which file or folder on a path another user could change, for files root runs: with
// links on the way, whose own folders count as much as their targets.
#include "platform/root_only_path.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace {

TEST(RootOnlyPath, NamesTheFirstPlaceAnotherUserCanChange) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    test_support::TempFolder folder;  // root's, in root's sticky /tmp
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    const std::string korenski = folder.File("koren");
    const std::string tudji = folder.File("tudji");
    std::filesystem::create_directories(korenski);
    std::filesystem::create_directories(tudji);
    test_support::WriteFile(korenski + "/program", "x");
    test_support::WriteFile(tudji + "/program", "x");
    ASSERT_EQ(chmod(korenski.c_str(), 0755), 0);
    ASSERT_EQ(chown(tudji.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    // A link in the other user's folder to root's file; a link in root's folder into the
    // other user's folder; a relative link within root's folders.
    ASSERT_EQ(symlink((korenski + "/program").c_str(), (tudji + "/link").c_str()), 0);
    ASSERT_EQ(symlink(tudji.c_str(), (korenski + "/u-tudji").c_str()), 0);
    ASSERT_EQ(symlink("program", (korenski + "/relativni").c_str()), 0);
    struct Slucaj {
        std::string put;
        std::string mesto;
    };
    const Slucaj slucajevi[] = {
        {korenski + "/program", ""},
        {korenski + "/relativni", ""},
        {korenski + "/../koren/./program", ""},
        {tudji + "/program", tudji},
        {tudji + "/link", tudji},
        {korenski + "/u-tudji/program", tudji},
        {korenski + "/nema", korenski + "/nema"},
    };
    for (const Slucaj& slucaj : slucajevi) {
        EXPECT_EQ(platform::PlaceAnotherUserCanChange(slucaj.put), slucaj.mesto) << slucaj.put;
    }
    ASSERT_EQ(chmod((korenski + "/program").c_str(), 0664), 0);
    EXPECT_EQ(platform::PlaceAnotherUserCanChange(korenski + "/program"), korenski + "/program");
    ASSERT_EQ(chmod((korenski + "/program").c_str(), 0644), 0);
    ASSERT_EQ(chmod(korenski.c_str(), 01777), 0);
    EXPECT_EQ(platform::PlaceAnotherUserCanChange(korenski + "/program"), "") << "a sticky folder of root's";
}

}  // namespace
