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

// A link of another user on the way, wherever it lies and wherever it leads: that user
// can replace it between the check and the run. In a sticky folder of root's, as /tmp,
// the user may make it; nothing in the check asks the kernel to follow a link, so its
// protected_symlinks setting changes nothing. Root's own links pass.
TEST(RootOnlyPath, ALinkOfAnotherUserOnTheWayIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give links to another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    SCOPED_TRACE("fs.protected_symlinks " + test_support::ReadFile("/proc/sys/fs/protected_symlinks"));
    test_support::TempFolder folder;
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    const std::string korenski = folder.File("koren");
    const std::string lepljivi = folder.File("lepljivi");
    std::filesystem::create_directories(korenski);
    std::filesystem::create_directories(lepljivi);
    ASSERT_EQ(chmod(korenski.c_str(), 0755), 0);
    ASSERT_EQ(chmod(lepljivi.c_str(), 01777), 0);
    test_support::WriteFile(korenski + "/Sinhro.sh", "x");
    ASSERT_EQ(chmod((korenski + "/Sinhro.sh").c_str(), 0755), 0);
    const auto veza = [&](const std::string& cilj, const std::string& put, bool tudja) {
        ASSERT_EQ(symlink(cilj.c_str(), put.c_str()), 0) << put;
        if (tudja) {
            ASSERT_EQ(lchown(put.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << put;
        }
    };
    veza(korenski + "/Sinhro.sh", lepljivi + "/tudja", true);
    veza(korenski + "/Sinhro.sh", lepljivi + "/korenska", false);
    veza("Sinhro.sh", korenski + "/tudja-relativna", true);
    veza(korenski, lepljivi + "/tudji-folder", true);
    veza(korenski, lepljivi + "/korenski-folder", false);
    veza(lepljivi + "/tudja", korenski + "/do-tudje", false);
    struct Slucaj {
        const char* kako;
        std::string put;
        std::string mesto;
    };
    const Slucaj slucajevi[] = {
        {"another user's link in root's sticky folder", lepljivi + "/tudja", lepljivi + "/tudja"},
        {"another user's link in a folder of root's alone", korenski + "/tudja-relativna", korenski + "/tudja-relativna"},
        {"another user's link to a folder on the way", lepljivi + "/tudji-folder/Sinhro.sh", lepljivi + "/tudji-folder"},
        {"root's link to another user's link", korenski + "/do-tudje", lepljivi + "/tudja"},
        {"root's link in root's sticky folder", lepljivi + "/korenska", ""},
        {"root's link to a folder on the way", lepljivi + "/korenski-folder/Sinhro.sh", ""},
    };
    for (const Slucaj& slucaj : slucajevi) {
        EXPECT_EQ(platform::PlaceAnotherUserCanChange(slucaj.put), slucaj.mesto) << slucaj.kako;
    }
}

}  // namespace
