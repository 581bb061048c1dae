// File-name masks, listing, copying files and trees, and the private folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/exception.h"
#include "platform/file_copy.h"
#include "platform/file_mask.h"
#include "platform/private_folder.h"
#include "support/temp_folder.h"

namespace {

TEST(FileMask, MatchesAsTheOriginalsListingsDo) {
    const struct {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"app.log", "*.log*", true},    {"APP.LOG.old", "*.log*", true}, {"app.log1", "*.log*", true},
        {"catalog", "*.log*", false},   {"x.txt.bak", "*.txt*", true},   {"y.ini", "*.log*", false},
        {"libfb.so.2", "*.so.*", true}, {"libfb.so", "*.so.*", false},   {"a", "?", true},
        {"ab", "?", false},             {"", "*", true},                 {"abc", "a*c*", true},
        {"readme", "*.*", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::MatchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

TEST(FileCopy, ListsAndCopiesFilesAndTreesSkippingWhatCannotBeCopied) {
    test_support::TempFolder folder;
    folder.Write("izvor/a.log", "a");
    folder.Write("izvor/dublje/b.txt", "b");
    folder.Write("izvor/c.log", "c");
    std::filesystem::create_directories(folder.File("izvor/kao.log"));
    EXPECT_EQ(platform::ListFiles(folder.File("izvor"), "*.LOG").size(), 2U);
    EXPECT_THROW(platform::ListFiles(folder.File("nema"), "*"), platform::FileError);

    folder.Write("cilj/a.log", "staro");
    ::chmod(folder.File("izvor/c.log").c_str(), 0);  // unreadable, unless one is root
    platform::CopyTree(folder.File("izvor"), folder.File("cilj"));
    EXPECT_EQ(test_support::ReadFile(folder.File("cilj/a.log")), "a");
    EXPECT_EQ(test_support::ReadFile(folder.File("cilj/dublje/b.txt")), "b");
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("cilj/kao.log")));
    EXPECT_THROW(platform::CopyTree(folder.File("nema"), folder.File("cilj")), platform::FileError);
    EXPECT_THROW(platform::CopyTree(folder.File("izvor"), folder.File("izvor")), platform::FileError);

    platform::CopyFileReplacing(folder.File("izvor/a.log"), folder.File("cilj/dublje/b.txt"));
    EXPECT_EQ(test_support::ReadFile(folder.File("cilj/dublje/b.txt")), "a");
    EXPECT_THROW(platform::CopyFileReplacing(folder.File("nema.log"), folder.File("cilj/x")), platform::FileError);
    EXPECT_THROW(platform::CopyFileReplacing(folder.File("izvor/a.log"), folder.File("nema/x")), platform::FileError);
}

TEST(PrivateFolder, IsMadeOnlyOfARealFolderOfThisUser) {
    test_support::TempFolder folder;
    const std::string privatni = folder.File("a/b/privatni");
    platform::EnsurePrivateFolder(privatni);
    struct stat stanje {};
    ASSERT_EQ(::lstat(privatni.c_str(), &stanje), 0);
    EXPECT_EQ(stanje.st_mode & 0777, 0700U);
    folder.Write("fajl", "x");
    EXPECT_THROW(platform::EnsurePrivateFolder(folder.File("fajl")), platform::FileError);
    std::filesystem::create_directory_symlink(privatni, folder.File("veza"));
    EXPECT_THROW(platform::EnsurePrivateFolder(folder.File("veza")), platform::FileError);
    // Emptying a missing folder, or a link, does nothing.
    platform::EmptyFolder(folder.File("nema"));
    folder.Write("a/b/privatni/x", "x");
    platform::EmptyFolder(folder.File("veza"));
    EXPECT_TRUE(std::filesystem::exists(privatni + "/x"));
}

}  // namespace
