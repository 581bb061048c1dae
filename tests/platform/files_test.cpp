// File-name masks, listing, copying files and trees, the private folder, and the start
// of a regular file.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/descriptor.h"
#include "platform/exception.h"
#include "platform/file_copy.h"
#include "platform/file_mask.h"
#include "platform/private_folder.h"
#include "platform/regular_file.h"
#include "support/file_size_limit.h"
#include "support/folder_contents.h"
#include "support/second_user.h"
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

// Links in a copied folder, as the log folders, podesavanje/ and swapper/ may hold them:
// a link to a file inside the folder (a program kept under its versioned name) is copied
// as that file; a link out of the folder, to a folder or to nothing is left out. The
// source lies deeper than the destination, so that a link's target taken for its place
// would land beside the destination.
TEST(FileCopy, ATreeCopyNeverLeadsOutOfItsFolders) {
    test_support::TempFolder folder;
    namespace fs = std::filesystem;
    folder.Write("a/izvor/swapper-2.1", "program");
    folder.Write("a/izvor/dublje/b.txt", "b");
    folder.Write("a/izvan/tajna.txt", "tajna");
    fs::create_symlink("swapper-2.1", folder.File("a/izvor/swapper"));
    fs::create_symlink(folder.File("a/izvor/dublje/b.txt"), folder.File("a/izvor/apsolutno.txt"));
    fs::create_symlink("../../izvor/swapper-2.1", folder.File("a/izvor/dublje/okolo"));
    fs::create_symlink("../izvan/tajna.txt", folder.File("a/izvor/van.log"));
    fs::create_symlink(folder.File("a/izvan/tajna.txt"), folder.File("a/izvor/dublje/van.txt"));
    fs::create_symlink("../izvan", folder.File("a/izvor/folder-van"));
    fs::create_symlink("dublje", folder.File("a/izvor/folder-unutra"));
    fs::create_symlink("nema", folder.File("a/izvor/visi"));
    // A link already at the destination is replaced, not written through.
    folder.Write("zrtva.txt", "netaknut");
    fs::create_directories(folder.File("cilj"));
    fs::create_symlink(folder.File("zrtva.txt"), folder.File("cilj/swapper"));

    std::vector<std::string> izostavljene = platform::CopyTree(folder.File("a/izvor"), folder.File("cilj"));
    std::sort(izostavljene.begin(), izostavljene.end());
    const std::vector<std::string> ocekivane = {
        folder.File("a/izvor/dublje/van.txt"), folder.File("a/izvor/folder-unutra"), folder.File("a/izvor/folder-van"),
        folder.File("a/izvor/van.log"), folder.File("a/izvor/visi")};
    EXPECT_EQ(izostavljene, ocekivane);

    for (const auto& [ime, sadrzaj] : std::vector<std::pair<std::string, std::string>>{
             {"swapper", "program"}, {"swapper-2.1", "program"}, {"apsolutno.txt", "b"}, {"dublje/okolo", "program"}, {"dublje/b.txt", "b"}}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.File("cilj/" + ime)))) << ime;
        EXPECT_EQ(test_support::ReadFile(folder.File("cilj/" + ime)), sadrzaj) << ime;
    }
    for (const char* ime : {"van.log", "dublje/van.txt", "folder-van", "folder-unutra", "visi"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder.File(std::string("cilj/") + ime)))) << ime;
    }
    EXPECT_EQ(test_support::ReadFile(folder.File("zrtva.txt")), "netaknut");
    // Nothing beside the destination: only what was there before.
    std::vector<std::string> uFolderu;
    for (const auto& stavka : fs::directory_iterator(folder.Path())) uFolderu.push_back(stavka.path().filename());
    std::sort(uFolderu.begin(), uFolderu.end());
    EXPECT_EQ(uFolderu, (std::vector<std::string>{"a", "cilj", "zrtva.txt"}));

    // The same for the files of one folder, and for a single file's copy.
    folder.Write("a/izvor/pravi.log", "log");
    fs::create_symlink("pravi.log", folder.File("a/izvor/veza.log"));
    std::vector<std::string> van;
    std::vector<std::string> imena = platform::ListFiles(folder.File("a/izvor"), "*.log", &van);
    std::sort(imena.begin(), imena.end());
    EXPECT_EQ(imena, (std::vector<std::string>{"pravi.log", "veza.log"}));
    EXPECT_EQ(van, std::vector<std::string>{folder.File("a/izvor/van.log")});
    fs::create_symlink(folder.File("zrtva.txt"), folder.File("cilj/kopija.log"));
    platform::CopyFileReplacing(folder.File("a/izvor/pravi.log"), folder.File("cilj/kopija.log"));
    EXPECT_EQ(test_support::ReadFile(folder.File("cilj/kopija.log")), "log");
    EXPECT_EQ(test_support::ReadFile(folder.File("zrtva.txt")), "netaknut");
    // A listed file copied by its name: a link to a file inside as that file, no other.
    platform::CopyFileOfFolder(folder.File("a/izvor"), "veza.log", folder.File("cilj/veza.log"));
    EXPECT_EQ(test_support::ReadFile(folder.File("cilj/veza.log")), "log");
    for (const char* ime : {"van.log", "folder-unutra", "dublje", "visi", "nema"}) {
        EXPECT_THROW(platform::CopyFileOfFolder(folder.File("a/izvor"), ime, folder.File("cilj/x")), platform::FileError) << ime;
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder.File("cilj/x")))) << ime;
    }
}

// A copy that runs out of room midway (a file-size limit standing in for a full disk):
// a whole tree copy fails naming the file, a skipping one leaves that file out rather
// than truncated, and so does a single file's copy.
TEST(FileCopy, ACopyThatRunsOutOfRoomFailsOrLeavesTheFileOutNeverTruncated) {
    test_support::TempFolder folder;
    folder.Write("izvor/mali.ini", "mali");
    folder.Write("izvor/dublje/veliki.bin", std::string(256 * 1024, 'v'));
    folder.Write("cilj/veliki.bin", "staro");
    {
        const test_support::FileSizeLimit limit(64 * 1024);
        try {
            platform::CopyTree(folder.File("izvor"), folder.File("ceo"), platform::TreeCopy::Whole);
            ADD_FAILURE() << "a whole copy without room succeeded";
        } catch (const platform::FileError& e) {
            EXPECT_EQ(e.Message(), "Cannot copy " + folder.File("izvor/dublje/veliki.bin") + ": File too large");
        }
        platform::CopyTree(folder.File("izvor"), folder.File("deo"));
        EXPECT_THROW(platform::CopyFileReplacing(folder.File("izvor/dublje/veliki.bin"), folder.File("cilj/veliki.bin")),
                     platform::FileError);
        EXPECT_THROW(platform::CopyFileOfFolder(folder.File("izvor/dublje"), "veliki.bin", folder.File("cilj/veliki.bin")),
                     platform::FileError);
    }
    for (const char* kopija : {"ceo/dublje/veliki.bin", "deo/dublje/veliki.bin", "cilj/veliki.bin"}) {
        EXPECT_FALSE(std::filesystem::exists(folder.File(kopija))) << kopija;
    }
    EXPECT_EQ(test_support::ReadFile(folder.File("deo/mali.ini")), "mali");
}

// A log file swapped for a link to an outside file while a copy of its folder runs (a
// log rotated, or a link planted, between the look at the entry and its opening): the
// copy never holds the outside file's content.
TEST(FileCopy, AnEntrySwappedForALinkDuringTheCopyIsNeverFollowedOut) {
    namespace fs = std::filesystem;
    test_support::TempFolder folder;
    folder.Write("izvan/tajna.txt", "tajna");
    folder.Write("izvor/a.log", "log");
    fs::create_directories(folder.File("priprema"));
    std::atomic<bool> kraj{false};
    std::thread menjac([&] {
        const std::string novi = folder.File("priprema/novi");
        for (int i = 0; !kraj.load(); ++i) {
            if (i % 2 == 0) fs::create_symlink(folder.File("izvan/tajna.txt"), novi);
            else test_support::WriteFile(novi, "log");
            fs::rename(novi, folder.File("izvor/a.log"));
        }
    });
    int procureno = 0;
    // The swap lands between the look and the open now and then: three seconds of
    // copies meet it many times over.
    const auto rok = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (procureno == 0 && std::chrono::steady_clock::now() < rok) {
        try {
            platform::CopyTree(folder.File("izvor"), folder.File("cilj"));
        } catch (const platform::FileError&) {
        }
        if (test_support::ReadFile(folder.File("cilj/a.log")) == "tajna") ++procureno;
        // The files of one folder, listed and then copied one by one.
        try {
            for (const std::string& ime : platform::ListFiles(folder.File("izvor"), "*.log")) {
                platform::CopyFileOfFolder(folder.File("izvor"), ime, folder.File("cilj/pojedinacno.log"));
            }
        } catch (const platform::FileError&) {
        }
        if (test_support::ReadFile(folder.File("cilj/pojedinacno.log")) == "tajna") ++procureno;
    }
    kraj = true;
    menjac.join();
    EXPECT_EQ(procureno, 0);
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

// The places of a run that kept another user's environment (sudo -E, su -m): that
// user's home, a folder of root's alone, and a sticky folder of root's as /tmp.
class AnotherUsersPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give places to another user";
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        user = *nobody;
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
        // The user's own run works in the folder.
        const std::string why = test_support::WhyNobodyCannotReach(folder.Path());
        ASSERT_EQ(why, "") << "the temporary folder, TMPDIR, must let others pass";
        MakePlaces();
    }

    // Each afresh: what is in the folder goes first.
    void MakePlaces() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) std::filesystem::remove_all(entry);
        for (const std::string& made : {home, root, sticky}) std::filesystem::create_directory(made);
        ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
        ASSERT_EQ(::chmod(home.c_str(), 0755), 0);
        GiveAway(home);
    }

    void GiveAway(const std::string& path) const {
        ASSERT_EQ(::lchown(path.c_str(), user.pw_uid, user.pw_gid), 0) << path;
    }

    void LinkOfTheUser(const std::string& target, const std::string& link) const {
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
        GiveAway(link);
    }

    test_support::TempFolder folder;
    passwd user{};
    const std::string home = folder.File("dom");
    const std::string root = folder.File("koren");
    const std::string sticky = folder.File("tmp");
};

// Nothing is made in a folder of the other user's, no link of that user's is followed,
// and no folder of root's that lies below that user's is taken, since that user can
// move it away and put another in its place.
TEST_F(AnotherUsersPlaces, ARootRunMakesNothingThere) {
    struct Case {
        const char* how;
        std::function<void()> prepare;
        std::string path;
        std::string untouched;
    };
    const Case cases[] = {
        {"a fresh home", [] {}, home + "/.local/state/kolvira/locks", home},
        {"the home's own state folder",
         [&] {
             std::filesystem::create_directories(home + "/.local/state/kolvira");
             for (const char* made : {"/.local", "/.local/state", "/.local/state/kolvira"}) GiveAway(home + made);
         },
         home + "/.local/state/kolvira/locks", home},
        {"a folder of root's below the home", [&] { std::filesystem::create_directory(home + "/.local"); },
         home + "/.local/state/kolvira", home},
        {"the user's link in root's sticky folder", [&] { LinkOfTheUser(root, sticky + "/stanje"); },
         sticky + "/stanje/kolvira/locks", root},
        {"the user's link in a folder of root's alone", [&] { LinkOfTheUser(root, folder.File("stanje")); },
         folder.File("stanje/kolvira"), root},
        {"the user's link as the last name", [&] { LinkOfTheUser(root, sticky + "/locks"); }, sticky + "/locks", root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MakePlaces();
        c.prepare();
        const std::vector<std::string> before = test_support::FolderContents(c.untouched);
        EXPECT_THROW(platform::EnsurePrivateFolder(c.path), platform::FileError);
        EXPECT_EQ(test_support::FolderContents(c.untouched), before);
    }
}

// Root's own links and root's sticky folder, as /tmp, serve a root run; the user's own
// run makes its state folders in its own fresh home and its work folder in the sticky
// folder, and follows its own links and root's, but no third user's.
TEST_F(AnotherUsersPlaces, RootsAndTheUsersOwnRunsMakeTheirFoldersAsBefore) {
    ASSERT_EQ(::symlink(root.c_str(), (sticky + "/korenska").c_str()), 0);
    platform::EnsurePrivateFolder(sticky + "/korenska/kolvira");
    platform::EnsurePrivateFolder(sticky + "/DrelmoTemp-0");
    struct stat madeByRoot {};
    ASSERT_EQ(::lstat((root + "/kolvira").c_str(), &madeByRoot), 0);
    EXPECT_EQ(madeByRoot.st_uid, 0U);
    EXPECT_EQ(madeByRoot.st_mode & 07777, 0700U);

    LinkOfTheUser(home, sticky + "/dom-veza");
    ASSERT_EQ(::symlink(root.c_str(), (sticky + "/treci").c_str()), 0);
    ASSERT_EQ(::lchown((sticky + "/treci").c_str(), 4242, 4242), 0);
    // As the user, in a child process: its exit code names the step that failed.
    const uid_t uid = user.pw_uid;
    const gid_t gid = user.pw_gid;
    const auto asTheUser = [&] {
        test_support::NobodysSanitizerReportsInThisProcess();
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
            std::_Exit(10);
        const auto made = [](const std::string& path) {
            platform::EnsurePrivateFolder(path);
            struct stat info {};
            return ::lstat(path.c_str(), &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
        };
        try {
            if (!made(home + "/.local/state/kolvira/locks")) std::_Exit(11);
            if (!made(sticky + "/DrelmoTemp-" + std::to_string(::geteuid()))) std::_Exit(12);
            if (!made(sticky + "/dom-veza/.local/state/kolvira/DrelmoZahtevi")) std::_Exit(13);
        } catch (const platform::FileError& error) {
            std::fprintf(stderr, "%s\n", error.Message().c_str());
            std::_Exit(14);
        }
        try {
            platform::EnsurePrivateFolder(sticky + "/treci/kolvira");
        } catch (const platform::FileError&) {
            std::_Exit(0);
        }
        std::_Exit(15);
    };
    EXPECT_EXIT(asTheUser(), ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::filesystem::exists(root + "/kolvira/kolvira"));
}

// The other user exchanges a folder of root's in its home for its own link to a folder
// of root's, over and over, while root runs: nothing is ever made at the link's target.
TEST_F(AnotherUsersPlaces, ALinkExchangedDuringTheWalkIsNeverFollowed) {
    std::filesystem::create_directory(home + "/.local");
    LinkOfTheUser(root, home + "/.druga");
    std::atomic<bool> done{false};
    std::atomic<int> exchanges{0};
    std::thread exchanger([&] {
        while (!done.load()) {
            if (::renameat2(AT_FDCWD, (home + "/.local").c_str(), AT_FDCWD, (home + "/.druga").c_str(),
                            RENAME_EXCHANGE) == 0)
                ++exchanges;
        }
    });
    while (exchanges.load() == 0) std::this_thread::yield();
    for (int i = 0; i < 2000; ++i) {
        try {
            platform::EnsurePrivateFolder(home + "/.local/state/kolvira");
        } catch (const platform::FileError&) {
        }
    }
    done = true;
    exchanger.join();
    EXPECT_TRUE(std::filesystem::is_empty(root));
    for (const char* name : {"/.local", "/.druga"}) {
        if (std::filesystem::symlink_status(home + name).type() == std::filesystem::file_type::directory) {
            EXPECT_TRUE(std::filesystem::is_empty(home + name)) << name;
        }
    }
}

// What stands where a script should be, read as a program about to start it reads it:
// its first bytes when it is a regular file, nothing otherwise, and nothing waits for a
// writer of a FIFO.
TEST(RegularFile, GivesTheStartOfARegularFileAndWaitsOnNothingElse) {
    test_support::TempFolder folder;
    folder.Write("skripta", "#!/bin/sh\nbuilt='/opt/x'\n");
    ASSERT_EQ(::mkfifo(folder.File("cev").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.File("folder"));
    ASSERT_EQ(::symlink(folder.File("skripta").c_str(), folder.File("link").c_str()), 0);
    struct Case {
        const char* name;
        std::size_t limit;
        std::optional<std::string> read;
    };
    const Case cases[] = {
        {"skripta", 4096, "#!/bin/sh\nbuilt='/opt/x'\n"},
        {"skripta", 9, "#!/bin/sh"},
        {"link", 4096, "#!/bin/sh\nbuilt='/opt/x'\n"},
        {"cev", 4096, std::nullopt},
        {"folder", 4096, std::nullopt},
        {"nema", 4096, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Descriptor entry(::open(folder.File(c.name).c_str(), O_PATH | O_CLOEXEC));
        EXPECT_EQ(platform::ReadRegularFile(entry.Get(), c.limit), c.read);
    }
}

}  // namespace
