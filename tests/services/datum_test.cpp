/*
 * Checks three THelper values against ones computed here: today's date as dd-mm-yyyy, the free
 * space of the current file system in whole gigabytes, and a file's size in gigabytes with a
 * fraction.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>

#include "support/current_folder.h"
#include "support/env_setting.h"
#include "support/temp_folder.h"
#include "services/helper.h"

namespace {

using test_support::EnvSetting;
using test_support::TempFolder;

TEST(DanasnjiDatum, DayMonthYearWithHyphensWhateverTheDateFormat) {
    // A month-first format is set to show the date ignores this setting.
    const test_support::EnvSetting format("KOLVIRA_DATE_FORMAT", "mm.dd.yyyy");
    THelper helper;
    const std::time_t pre = std::time(nullptr);
    const std::string datum = helper.DanasnjiDatum();
    std::tm danas{};
    localtime_r(&pre, &danas);
    char ocekivano[16];
    // The expected text uses the same local time, with day first and hyphens.
    std::strftime(ocekivano, sizeof ocekivano, "%d-%m-%Y", &danas);
    EXPECT_EQ(datum, ocekivano);  // fails only when the test straddles midnight
}

TEST(SlobodanProstor, WholeGigabytesOfTheCurrentFileSystem) {
    test_support::TempFolder folder;
    // The folder is made current because the free space is measured for the current folder.
    const test_support::CurrentFolder uFolderu(folder.Path());
    THelper helper;
    const auto rezultat = helper.SlobodanProstor();
    ASSERT_TRUE(rezultat->DajUspeh());
    const double gigabajta = rezultat->DajVrednost();
    EXPECT_EQ(gigabajta, std::floor(gigabajta));
    struct statvfs prostor {};
    ASSERT_EQ(statvfs(".", &prostor), 0);
    // Blocks free to ordinary users times the fragment size gives bytes, and 1073741824 is 2^30
    // bytes.
    const double tacno = static_cast<double>(prostor.f_bavail) * static_cast<double>(prostor.f_frsize) / 1073741824.0;
    EXPECT_NEAR(gigabajta, std::floor(tacno), 1.0);  // other writers may move it meanwhile
}

TEST(VelicinaFajla, GigabytesWithFraction) {
    test_support::TempFolder folder;
    // 536870912 bytes is half of 2^30, so 0.5; 4294967296 is four times 2^30, so 4.0.
    const std::pair<std::uintmax_t, double> slucajevi[] = {{0, 0.0}, {536870912, 0.5}, {4294967296, 4.0}};
    THelper helper;
    for (const auto& [bajtova, gigabajta] : slucajevi) {
        folder.Write("fajl", "");
        std::filesystem::resize_file(folder.File("fajl"), bajtova);  // sparse: takes no space
        const auto rezultat = helper.VelicinaFajla(folder.File("fajl"));
        ASSERT_TRUE(rezultat->DajUspeh());
        EXPECT_DOUBLE_EQ(rezultat->DajVrednost(), gigabajta);
    }
    const auto nema = helper.VelicinaFajla(folder.File("nema"));
    EXPECT_FALSE(nema->DajUspeh());
    // A missing file fails with this message rather than reporting zero.
    EXPECT_EQ(nema->DajPoruku(), "Greska pri citanju velicine fajla");
}

}  // namespace
