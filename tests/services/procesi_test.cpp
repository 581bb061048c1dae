/*
 * Tests the helper's process calls: ending a process by name, counting processes by name with an
 * option to end them, and starting a program in a folder without waiting. The process tests run
 * copies of sleep named after the test's process id, so the counts see only this test's sleepers.
 * Teardown kills any sleepers still running.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/process_list.h"
#include "platform/process_start.h"
#include "support/current_folder.h"
#include "support/env_setting.h"
#include "support/temp_folder.h"
#include "services/helper.h"

namespace {

using test_support::TempFolder;

// Polls up to 100 times, 50 ms apart (about five seconds), then checks the condition once more.
bool Sacekaj(const std::function<bool()>& uslov) {
    for (int i = 0; i < 100; ++i) {
        if (uslov()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return uslov();
}

// Copies of sleep under a name of their own, so that nothing else on the machine matches.
class SpavaciTest : public ::testing::Test {
protected:
    test_support::TempFolder folder_;
    // The process id in the name keeps parallel test runs from seeing each other's sleepers.
    std::string ime_ = "kolvira-spavac-" + std::to_string(getpid());
    THelper helper_;

    void SetUp() override {
        std::filesystem::copy_file(platform::FindProgram("sleep"), folder_.File(ime_));
    }
    void TearDown() override {
        for (const pid_t pid : platform::FindProcesses(ime_)) kill(pid, SIGKILL);
    }
    void PokreniSpavaca() const {
        platform::ProgramRun program;
        program.program = folder_.File(ime_);
        program.arguments = {"60"};
        // Each sleeper lasts 60 seconds unless killed, which is why teardown ends the ones left.
        ASSERT_TRUE(platform::StartDetached(program).Started());
    }
    std::size_t BrojZivih() const { return platform::FindProcesses(ime_).size(); }
};

TEST_F(SpavaciTest, UgasiProcesEndsOnlyTheFirstMatch) {
    // With no sleeper running, ending by name fails.
    EXPECT_FALSE(helper_.UgasiProces(ime_)->DajUspeh());
    PokreniSpavaca();
    PokreniSpavaca();
    ASSERT_TRUE(Sacekaj([&] { return BrojZivih() == 2; }));

    // The name in capitals with ".exe" appended still matches, and only one of the two sleepers
    // ends.
    std::string velikim = ime_ + ".exe";
    for (auto& znak : velikim) znak = static_cast<char>(std::toupper(static_cast<unsigned char>(znak)));
    const auto rezultat = helper_.UgasiProces(velikim);
    EXPECT_TRUE(rezultat->DajUspeh());
    EXPECT_TRUE(rezultat->DajVrednost());
    EXPECT_EQ(rezultat->DajPoruku(), "");
    EXPECT_TRUE(Sacekaj([&] { return BrojZivih() == 1; }));
}

TEST_F(SpavaciTest, BrojProcesaCountsAndEndsWhenAsked) {
    EXPECT_EQ(helper_.BrojProcesa(ime_, true)->DajVrednost(), 0);
    PokreniSpavaca();
    PokreniSpavaca();
    ASSERT_TRUE(Sacekaj([&] { return BrojZivih() == 2; }));

    // With true, the sleepers are counted and left running, as the next check shows.
    EXPECT_EQ(helper_.BrojProcesa(ime_, true)->DajVrednost(), 2);
    // As the Windows installation names its programs.
    EXPECT_EQ(helper_.BrojProcesa(ime_ + ".EXE", true)->DajVrednost(), 2);
    EXPECT_EQ(BrojZivih(), 2u);
    // With false, the count of 2 is still returned, and then both sleepers end.
    const auto rezultat = helper_.BrojProcesa(ime_, false);
    EXPECT_TRUE(rezultat->DajUspeh());
    EXPECT_EQ(rezultat->DajVrednost(), 2);
    EXPECT_TRUE(Sacekaj([&] { return BrojZivih() == 0; }));
}

TEST(PokreniProgram, StartsInTheGivenFolderWithoutWaiting) {
    test_support::TempFolder folder;
    const test_support::CurrentFolder uFolderu(folder.Path());
    // The script sleeps one second before writing its folder, so the check right after each call
    // finds no file yet.
    folder.Write("skripte/skripta.sh", "#!/bin/sh\nsleep 1\npwd > gde.txt\n");
    std::filesystem::permissions(folder.File("skripte/skripta.sh"), std::filesystem::perms::owner_all);
    THelper helper;

    // An absolute folder, a relative one, and the file named from the current folder.
    const std::pair<std::string, std::string> slucajevi[] = {
        {folder.File("skripte"), "skripta.sh"}, {"skripte", "skripta.sh"}, {"", "skripte/skripta.sh"}};
    // The script runs in the given folder, whether absolute or relative to the current one, and in
    // the current folder when none is given.
    for (const auto& [gde, fajl] : slucajevi) {
        SCOPED_TRACE(gde + " " + fajl);
        // Both possible output files are removed, so a case cannot pass on the previous case's
        // file.
        std::filesystem::remove(folder.File("skripte/gde.txt"));
        std::filesystem::remove(folder.File("gde.txt"));
        const auto rezultat = helper.PokreniProgram(gde, fajl);
        EXPECT_TRUE(rezultat->DajUspeh());
        EXPECT_TRUE(rezultat->DajVrednost());
        EXPECT_EQ(rezultat->DajPoruku(), "");
        // The script is still sleeping: the call did not wait for it.
        EXPECT_FALSE(std::filesystem::exists(folder.File("skripte/gde.txt")));
        const std::string radni = gde.empty() ? folder.Path() : folder.File("skripte");
        // pwd writes the folder followed by a newline.
        EXPECT_TRUE(Sacekaj([&] { return test_support::ReadFile(radni + "/gde.txt") == radni + "\n"; }));
    }
}

TEST(PokreniProgram, WhatCannotBeStartedFailsWithoutText) {
    test_support::TempFolder folder;
    folder.Write("podfolder/x", "");
    folder.Write("neizvrsiv.sh", "#!/bin/sh\n");
    std::filesystem::permissions(folder.File("neizvrsiv.sh"), std::filesystem::perms::owner_read);
    THelper helper;
    // A missing file, a folder, and a file readable by its owner but not executable all fail with
    // an empty message.
    for (const char* fajl : {"nema.sh", "podfolder", "neizvrsiv.sh"}) {
        SCOPED_TRACE(fajl);
        const auto rezultat = helper.PokreniProgram(folder.Path(), fajl);
        EXPECT_FALSE(rezultat->DajUspeh());
        EXPECT_EQ(rezultat->DajPoruku(), "");
    }
}

}  // namespace
