/*
 * Tests the DateTime value, which counts days with 30 December 1899 as day zero. It covers
 * formatting by pattern, encoding and decoding of date and time parts, and rejection of impossible
 * dates. It also covers parsing against a pattern, whether a wall-clock time exists in a time
 * zone, and the logging formats that environment variables can override.
 */
#include "platform/date_time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/exception.h"
#include "support/env_setting.h"

using platform::DateTime;
using platform::FormatDateTime;

TEST(DateTime, DayZeroIsDecember30Of1899) {
    EXPECT_EQ(FormatDateTime("mm/dd/yyyy hh:nn", DateTime(0.0)), "12/30/1899 00:00");
    // Day 0 is 30 December and day 1 is 31 December, so 1 January 1900 lands on day 2.
    EXPECT_EQ(DateTime::EncodeDate(1900, 1, 1).Days(), 2.0);
    // 1 January 2025 is day 45658. Adding 31 days for January and 28 for February gives 45717 for
    // 1 March, and four more days give 45721.
    EXPECT_EQ(DateTime::EncodeDate(2025, 3, 5).Days(), 45721.0);
}

TEST(DateTime, FixedPatterns) {
    // The 250 milliseconds appear only through zzz. In "hh:mm:ss.zzz" the mm after hh gives the
    // minutes (07), not the month (03).
    const DateTime t = DateTime::Encode({2025, 3, 5, 14, 7, 59, 250});
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"dd-mm-yyyy", "05-03-2025"},
        {"mm/dd/yyyy", "03/05/2025"},
        {"mm/dd/yyyy hh:nn", "03/05/2025 14:07"},
        {"mm/dd/yyyy hh:nn:ss", "03/05/2025 14:07:59"},
        {"yyyymmdd", "20250305"},
        {"hh:mm:ss.zzz", "14:07:59.250"},
        {"dd.mm.yyyy", "05.03.2025"},
    };
    // Streaming the pattern names the failing case in the test output.
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, t), c.expected) << c.pattern;
}

// A value encoded with only a time still carries day zero, so formatting it shows the date
// 12/30/1899.
TEST(DateTime, TimeOnlyValueCarriesDayZero) {
    const DateTime t = DateTime::Encode({1899, 12, 30, 9, 30, 0, 0});
    EXPECT_EQ(FormatDateTime("mm/dd/yyyy hh:nn", t), "12/30/1899 09:30");
}

TEST(DateTime, DecodeRoundTripAndParts) {
    // 2024 is a leap year, so 29 February is valid. 23:59:59.999 is the last millisecond of that
    // day.
    const DateTime t = DateTime::Encode({2024, 2, 29, 23, 59, 59, 999});
    const auto p = t.Decode();
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.millisecond, 999);
    EXPECT_EQ(t.DatePart(), DateTime::EncodeDate(2024, 2, 29));
    // 24 hours is 86,400,000 ms, and the last millisecond of the day is one less.
    EXPECT_EQ(t.TimePart().Milliseconds(), 86'399'999);
}

TEST(DateTime, InvalidDatesThrow) {
    // 2023 is not a leap year, and months run only from 1 to 12.
    EXPECT_THROW(DateTime::EncodeDate(2023, 2, 29), platform::ConvertError);
    EXPECT_THROW(DateTime::EncodeDate(2023, 13, 1), platform::ConvertError);
    // Hours run from 0 to 23, so hour 24 is rejected rather than rolled into the next day.
    EXPECT_THROW(DateTime::Encode({2023, 1, 1, 24, 0, 0, 0}), platform::ConvertError);
}

// Only the times the clock skips when it is put forward do not exist; those it shows
// twice when it is put back do, as does every time in a zone without summer time.
TEST(DateTime, ALocalTimeTheClockSkipsDoesNotExist) {
    // Each case gives a zone name, a wall-clock time, and whether that time should exist there.
    const struct {
        const char* zona;
        DateTime vreme;
        bool postoji;
    } slucajevi[] = {
        {"Europe/Belgrade", DateTime::Encode({2027, 3, 28, 2, 30, 0, 0}), false},
        {"Europe/Belgrade", DateTime::Encode({2027, 3, 28, 2, 0, 0, 0}), false},
        {"Europe/Belgrade", DateTime::Encode({2027, 3, 28, 2, 59, 59, 0}), false},
        {"Europe/Belgrade", DateTime::Encode({2027, 3, 28, 1, 59, 59, 0}), true},
        {"Europe/Belgrade", DateTime::Encode({2027, 3, 28, 3, 0, 0, 0}), true},
        {"Europe/Belgrade", DateTime::Encode({2027, 10, 31, 2, 30, 0, 0}), true},
        {"Australia/Lord_Howe", DateTime::Encode({2027, 10, 3, 2, 15, 0, 0}), false},  // half an hour forward
        {"Australia/Lord_Howe", DateTime::Encode({2027, 10, 3, 2, 30, 0, 0}), true},
        {"America/St_Johns", DateTime::Encode({2027, 3, 14, 2, 30, 0, 0}), false},
        {"UTC", DateTime::Encode({2027, 3, 28, 2, 30, 0, 0}), true},
        {"Pacific/Apia", DateTime::Encode({2011, 12, 30, 12, 0, 0, 0}), false},  // a whole day skipped, no summer time begins
        {"Africa/Casablanca", DateTime::Encode({2027, 2, 7, 2, 30, 0, 0}), true},  // put back as its summer time begins
    };
    for (const auto& slucaj : slucajevi) {
        // After setting TZ, tzset makes the C library reload the zone before ExistsLocally reads
        // it.
        const test_support::EnvSetting zona("TZ", slucaj.zona);
        ::tzset();
        // The zone and the formatted time name the failing case.
        EXPECT_EQ(slucaj.vreme.ExistsLocally(), slucaj.postoji) << slucaj.zona << " " << FormatDateTime("yyyy-mm-dd hh:nn:ss", slucaj.vreme);
    }
    ::tzset();
}

TEST(DateTime, ParseFollowsThePattern) {
    // Day comes before month in this pattern, so "05/03" means 5 March.
    const DateTime t = platform::ParseDateTime("dd/mm/yyyy hh:nn:ss", "05/03/2025 22:30:00");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", t), "2025-03-05 22:30:00");
    // Each field must have as many digits as its pattern letters, so "5/3" is refused.
    EXPECT_THROW(platform::ParseDateTime("dd/mm/yyyy", "5/3/2025"), platform::ConvertError);
    // 31 February is refused even though each field is in range.
    EXPECT_THROW(platform::ParseDateTime("dd/mm/yyyy", "31/02/2025"), platform::ConvertError);
    // Text left after the pattern is used up is an error, not ignored.
    EXPECT_THROW(platform::ParseDateTime("dd/mm/yyyy", "05/03/2025x"), platform::ConvertError);
}

TEST(DateTime, LogFormatsDefaultAndOverride) {
    const DateTime t = DateTime::Encode({2025, 3, 5, 4, 5, 6, 0});
    // Both variables are cleared so the defaults apply: dd.mm.yyyy for the date and hh:nn:ss for
    // the time.
    unsetenv("KOLVIRA_DATE_FORMAT");
    unsetenv("KOLVIRA_TIME_FORMAT");
    EXPECT_EQ(platform::DateTimeToStr(t), "05.03.2025 04:05:06");
    setenv("KOLVIRA_DATE_FORMAT", "yyyy-mm-dd", 1);
    EXPECT_EQ(platform::DateToStr(t), "2025-03-05");
    // The override is cleared again so later tests see the default.
    unsetenv("KOLVIRA_DATE_FORMAT");
}
