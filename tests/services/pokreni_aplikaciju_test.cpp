#include "services/pokreni_aplikaciju.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class PokreniAplikacijuTest : public ::testing::Test {
protected:
    void SetUp() override {
        char sablon[] = "/tmp/kolvira-start-XXXXXX";
        ASSERT_NE(mkdtemp(sablon), nullptr);
        folder_ = sablon;
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A script that records its working folder in "pokrenut", then waits until the test
    // lets it go ("pusti", for a minute at most) and leaves "gotov".
    void Skripta(const std::string& ime, mode_t mod) const {
        const std::string putanja = folder_ + "/" + ime;
        std::ofstream(putanja) << "#!/bin/sh\npwd > pokrenut\nfor i in $(seq 600); do [ -e '" << folder_
                               << "/pusti' ] && break; sleep 0.1; done\n: > gotov\n";
        chmod(putanja.c_str(), mod);
    }
    bool Pokrenut(std::chrono::seconds rok) const {
        const auto kraj = Clock::now() + rok;
        while (Clock::now() < kraj) {
            if (fs::exists(folder_ + "/pokrenut")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return fs::exists(folder_ + "/pokrenut");
    }
    std::string folder_;
};

TEST_F(PokreniAplikacijuTest, StartsAnExecutableScriptInItsFolderWithoutWaiting) {
    Skripta("Sinhro.sh", 0755);
    PokreniAplikaciju(folder_, "Sinhro.sh");
    // Back while the script still waits for the test.
    EXPECT_FALSE(fs::exists(folder_ + "/gotov"));
    std::ofstream(folder_ + "/pusti").close();
    ASSERT_TRUE(Pokrenut(std::chrono::seconds(60)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream ulaz(folder_ + "/pokrenut");
    std::string radniFolder;
    std::getline(ulaz, radniFolder);
    EXPECT_EQ(radniFolder, fs::canonical(folder_).string());
}

// A script that is a link to one elsewhere starts in the link's folder, which it finds
// through its own name, as a script of the folder.
TEST_F(PokreniAplikacijuTest, AScriptThatIsALinkStartsInTheLinksFolder) {
    fs::create_directory(folder_ + "/druga");
    std::ofstream(folder_ + "/druga/prava.sh") << "#!/bin/sh\n{ pwd; echo \"$0\"; } > zapis && mv zapis pokrenut\n";
    chmod((folder_ + "/druga/prava.sh").c_str(), 0755);
    fs::create_symlink("druga/prava.sh", folder_ + "/Sinhro.sh");
    EXPECT_TRUE(PokreniAplikaciju(folder_, "Sinhro.sh").Pokrenut());
    ASSERT_TRUE(Pokrenut(std::chrono::seconds(60)));
    std::ifstream ulaz(folder_ + "/pokrenut");
    std::string radniFolder, ime;
    std::getline(ulaz, radniFolder);
    std::getline(ulaz, ime);
    EXPECT_EQ(radniFolder, fs::canonical(folder_).string());
    EXPECT_EQ(ime, "./Sinhro.sh");
}

TEST_F(PokreniAplikacijuTest, MissingOrNotExecutableFileStartsNothingAndRaisesNothing) {
    Skripta("neizvrsiv.sh", 0644);
    EXPECT_NO_THROW(PokreniAplikaciju(folder_, "nema.sh"));
    EXPECT_NO_THROW(PokreniAplikaciju(folder_, "neizvrsiv.sh"));
    EXPECT_NO_THROW(PokreniAplikaciju(folder_ + "/nema-foldera", "Sinhro.sh"));
    EXPECT_FALSE(Pokrenut(std::chrono::seconds(2)));
}

}  // namespace
