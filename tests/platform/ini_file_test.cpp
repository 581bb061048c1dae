/*
 * Tests IniFile. Section and key names match regardless of case, and the first match wins. A write
 * edits the file in place and keeps every other line, the line-ending style and a byte order mark.
 * It also tests how values are trimmed and unquoted, how numbers and flags are read, and what
 * happens with a missing file or folder. Finally it checks that the file mode survives, that
 * writes which would break the file's structure are refused, and that concurrent writers lose no
 * updates.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "platform/exception.h"
#include "support/temp_folder.h"

using platform::IniFile;
using test_support::ReadFile;
using test_support::TempFolder;
using test_support::WriteFile;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Members initialise in declaration order, so folder exists before path is built from it and
    // before ini is constructed on that path.
    std::string path = folder.File("settings.ini");
    IniFile ini{path};
};

TEST_F(IniFileTest, WritingKeepsEveryOtherLine) {
    WriteFile(path,
              "; postavke\n"
              "[Generalno]\n"
              "GUID = {ABC}\n"
              "; komentar = ne kljuc\n"
              "BackupBaze=ne\n"
              "\n"
              "[Drugo]\n"
              "x=1\n"
              "nepoznata linija\n");
    // The lowercase names find BackupBaze, and the key keeps its spelling from the file. The
    // rewritten line drops the spaces around "=".
    ini.WriteString("generalno", "backupbaze", "da");
    // A new key goes after the section's last non-blank line, so it lands before the blank line.
    // In [Drugo] the unrecognised line counts as that last line.
    ini.WriteString("Generalno", "Fajl", "update.7z");
    ini.WriteString("Drugo", "y", "2");
    // A missing section is appended at the end of the file, followed by its key.
    ini.WriteString("Novo", "k", "v");
    EXPECT_EQ(ReadFile(path),
              "; postavke\n"
              "[Generalno]\n"
              "GUID = {ABC}\n"
              "; komentar = ne kljuc\n"
              "BackupBaze=da\n"
              "Fajl=update.7z\n"
              "\n"
              "[Drugo]\n"
              "x=1\n"
              "nepoznata linija\n"
              "y=2\n"
              "[Novo]\n"
              "k=v\n");
    EXPECT_EQ(ini.ReadString("GENERALNO", "guid", ""), "{ABC}");
    // A line starting with ';' is a comment, never a key, even when it contains "=".
    EXPECT_FALSE(ini.ValueExists("Generalno", "; komentar"));
}

TEST_F(IniFileTest, KeepsWindowsLineEndingsAndAddsOneToALastLineWithout) {
    WriteFile(path, "[A]\r\nx=1");
    ini.WriteString("A", "y", "2");
    ini.WriteString("B", "z", "3");
    // The file's CRLF endings are used for every added line. The final "x=1", which had no line
    // ending, gets one before y is appended.
    EXPECT_EQ(ReadFile(path), "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
}

TEST_F(IniFileTest, NamesMatchWithoutCaseAndTheFirstMatchWins) {
    WriteFile(path,
              "[baza2006]\n"
              "Database = \"C:\\Baza\\pos.fdb\"  \n"
              "database=second\n"
              "[BAZA2006]\n"
              "Other=1\n");
    // Trailing spaces are trimmed, then the surrounding double quotes are removed. The first
    // Database key wins over the lowercase duplicate.
    EXPECT_EQ(ini.ReadString("BAZA2006", "DATABASE", ""), "C:\\Baza\\pos.fdb");
    EXPECT_FALSE(ini.ValueExists("Baza2006", "other"));  // a repeated section is never looked into
    EXPECT_EQ(ini.ReadString("Baza2006", "other", "none"), "none");
    EXPECT_EQ(ini.ReadSection("baza2006"), std::vector<std::string>{"Database"});
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"baza2006"});
    EXPECT_TRUE(ini.SectionExists("BAZA2006"));
    EXPECT_FALSE(ini.SectionExists("sinhro"));

    // Only the first matching key is replaced, and it keeps its spelling from the file. The
    // duplicate and the repeated section stay untouched.
    ini.WriteString("BAZA2006", "DATABASE", "new.fdb");
    EXPECT_EQ(ReadFile(path),
              "[baza2006]\n"
              "Database=new.fdb\n"
              "database=second\n"
              "[BAZA2006]\n"
              "Other=1\n");
}

TEST_F(IniFileTest, ValuesAreTrimmedAndLoseOnePairOfQuotes) {
    // Covers surrounding spaces and a tab, single quotes, unbalanced quotes, an empty value, a
    // line without "=", and a line with an empty key.
    WriteFile(path, "[S]\na=  x y \t\nb='q'\nc=\"unbalanced'\nd=\ne\n=orphan\n");
    EXPECT_EQ(ini.ReadString("S", "a", "?"), "x y");
    EXPECT_EQ(ini.ReadString("S", "b", "?"), "q");
    EXPECT_EQ(ini.ReadString("S", "c", "?"), "\"unbalanced'");
    EXPECT_EQ(ini.ReadString("S", "d", "?"), "");  // present and empty: not the fallback
    EXPECT_TRUE(ini.ValueExists("S", "d"));
    EXPECT_FALSE(ini.ValueExists("S", "e"));
    // Neither the line without "=" nor the empty-key line "=orphan" is listed as a key.
    EXPECT_EQ(ini.ReadSection("S"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(IniFileTest, NumbersAndFlags) {
    // hex shows that surrounding spaces are trimmed and a 0x prefix is read as hexadecimal, giving
    // 16.
    WriteFile(path, "[S]\nfive=5\nhex= 0x10 \nword=abc\nempty=\none=1\nzero=0\nminus=-1\ntrue=true\n");
    struct Case {
        const char* key;
        int integer;
        // Only "0" reads as false here. 1, -1, "true" and text that is not a number all read true,
        // although the last two may simply be the fallback.
        bool flag;  // read with the fallback true
    } cases[] = {
        {"five", 5, true},   {"hex", 16, true},   {"word", -1, true}, {"empty", -1, true},
        {"one", 1, true},    {"zero", 0, false},  {"minus", -1, true}, {"true", -1, true},
        {"missing", -1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadInteger("S", c.key, -1), c.integer) << c.key;
        EXPECT_EQ(ini.ReadBool("S", c.key, true), c.flag) << c.key;
    }
    // With the fallback false, "word" reads false, so a value that is not a number gives the
    // fallback rather than true.
    EXPECT_FALSE(ini.ReadBool("S", "word", false));
}

TEST_F(IniFileTest, MissingFileReadsAsEmptyAndIsCreatedByAWrite) {
    // A missing file behaves as an empty one for every read.
    EXPECT_EQ(ini.ReadString("Generalno", "GUID", "dflt"), "dflt");
    EXPECT_FALSE(ini.SectionExists("Generalno"));
    EXPECT_TRUE(ini.ReadSections().empty());

    ini.WriteString("Generalno", "GUID", "{X}");
    EXPECT_EQ(ReadFile(path), "[Generalno]\nGUID={X}\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The test expects a newly created file to get mode 0644.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(IniFileTest, MissingFolderIsNotCreated) {
    const std::string inMissing = folder.File("podesavanje/settings.ini");
    // The write throws FileError, and the missing folder is not created.
    EXPECT_THROW(IniFile(inMissing).WriteString("Generalno", "GUID", "{X}"), platform::FileError);
    EXPECT_FALSE(std::filesystem::exists(folder.File("podesavanje")));
}

TEST_F(IniFileTest, ReplacingKeepsTheModeAndLeavesNoTemporaryFile) {
    WriteFile(path, "[S]\nk=1\n");
    ::chmod(path.c_str(), 0600);
    ini.WriteString("S", "k", "2");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Replacing the contents keeps the file's existing 0600 mode instead of resetting it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) files += entry.is_regular_file();
    // Exactly one regular file remains, so no extra file is left beside the INI file.
    EXPECT_EQ(files, 1);
}

TEST_F(IniFileTest, RefusesWhatWouldBreakTheFile) {
    WriteFile(path, "[Generalno]\nGUID={X}\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Generalno", "Fajl", "x\nUpdateStatus=start"},
        {"Generalno", "Fajl", "x\r"},
        {"Generalno", "a=b", "v"},
        {"Generalno", "", "v"},
        {"Generalno", ";k", "v"},
        {"Generalno", "[k]", "v"},
        {"Gen]eralno", "k", "v"},
        {"Gen\neralno", "k", "v"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), platform::ConvertError) << c.key << c.value;
    // Each refusal throws ConvertError before writing, so the file is byte for byte unchanged.
    EXPECT_EQ(ReadFile(path), "[Generalno]\nGUID={X}\n");
}

TEST_F(IniFileTest, KeepsAByteOrderMark) {
    // The UTF-8 byte order mark before the first section does not hide that section from lookup,
    // and it is written back.
    WriteFile(path, "\xEF\xBB\xBF[Generalno]\nGUID={X}\n");
    EXPECT_EQ(ini.ReadString("Generalno", "GUID", ""), "{X}");
    ini.WriteString("Generalno", "Fajl", "f");
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF[Generalno]\nGUID={X}\nFajl=f\n");
}

TEST_F(IniFileTest, ConcurrentWritesLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([this, t] {
            // Each write uses its own IniFile object. Every thread's last write, 19, must survive
            // the other threads' read-modify-write cycles.
            for (int i = 0; i < 20; ++i) IniFile(path).WriteString("S", "key" + std::to_string(t), std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(ini.ReadString("S", "key" + std::to_string(t), ""), "19") << t;
}

}  // namespace
