/*
 * Converts between calendar fields and a day count from 1899-12-30, and formats and parses these
 * values with letter patterns. Encode checks the fields, counts the days with the civil-date
 * algorithm and adds the time as milliseconds. Decode and DatePart go the other way through
 * Milliseconds, which rounds the stored double so that splitting and comparing work on exact
 * integers. FormatDateTime and ParseDateTime walk the pattern from left to right, trying the
 * longest letter run first. DateToStr and DateTimeToStr read their patterns from the environment
 * on every call.
 */
#include "platform/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/exception.h"

namespace platform {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Days from 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so the leap day falls at its end and January and February
    // belong to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: March 1 gives 0, and February 29 gives (153*11+2)/5 + 28 = 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// 1899-12-30 counted from 1970-01-01.
const std::int64_t kDayZero = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Encode checks the month before the day, so the table is only indexed with months 1 to 12.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Zero-pads to the width, so Pad(7, 2) gives "07"; a wider value keeps all its digits.
std::string Pad(int value, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

// Only the text is folded to lower case, because every token is written in lower case. pos must
// not exceed text.size(); both callers keep this by looping only while i is below it.
bool StartsWithCI(std::string_view text, std::size_t pos, std::string_view token) {
    if (text.size() - pos < token.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        char c = text[pos + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != token[i]) return false;
    }
    return true;
}

std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

}  // namespace

DateTime DateTime::Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The milliseconds come from the same instant as the local fields.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return Encode({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                   local.tm_min, local.tm_sec, static_cast<int>(ms)});
}

DateTime DateTime::Today() { return Now().DatePart(); }

bool DateTime::ExistsLocally() const {
    const DateParts p = Decode();
    // Each reading of summer time in turn: a time that exists reads back as itself under
    // one of them, and one the clock skips is moved past the gap by every one.
    for (const int summer : {-1, 0, 1}) {
        std::tm fields{};
        fields.tm_year = p.year - 1900, fields.tm_mon = p.month - 1, fields.tm_mday = p.day;
        fields.tm_hour = p.hour, fields.tm_min = p.minute, fields.tm_sec = p.second, fields.tm_isdst = summer;
        // mktime normalises the fields and moves a time inside a skipped hour past the gap, so
        // comparing the read-back with the asked time tells whether that time exists.
        const std::time_t when = std::mktime(&fields);
        std::tm local{};
        if (localtime_r(&when, &local) == nullptr) continue;
        if (local.tm_year + 1900 == p.year && local.tm_mon + 1 == p.month && local.tm_mday == p.day &&
            local.tm_hour == p.hour && local.tm_min == p.minute && local.tm_sec == p.second) {
            return true;
        }
    }
    return false;
}

DateTime DateTime::Encode(const DateParts& p) {
    // The day is checked against its month, so 2023-02-29 fails because 2023 is not a leap year.
    // Years run from 1 to 9999.
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
        p.minute > 59 || p.second < 0 || p.second > 59 || p.millisecond < 0 ||
        p.millisecond > 999) {
        throw ConvertError("Invalid date or time: " + std::to_string(p.year) + "-" +
                           std::to_string(p.month) + "-" + std::to_string(p.day) + " " +
                           std::to_string(p.hour) + ":" + std::to_string(p.minute) + ":" +
                           std::to_string(p.second));
    }
    // For example, 1900-01-01 12:00 is 2 days after day zero plus half a day, stored as 2.5.
    const std::int64_t days = DaysFromCivil(p.year, p.month, p.day) - kDayZero;
    const std::int64_t ms =
        ((static_cast<std::int64_t>(p.hour) * 60 + p.minute) * 60 + p.second) * 1000 +
        p.millisecond;
    return FromMilliseconds(days * kMsPerDay + ms);
}

DateTime DateTime::EncodeDate(int year, int month, int day) {
    DateParts parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    return Encode(parts);
}

std::int64_t DateTime::Milliseconds() const {
    // Rounding to the nearest millisecond absorbs the error of the binary fraction, so a value
    // built from whole milliseconds decodes to the same fields.
    return static_cast<std::int64_t>(std::llround(days_ * kMsPerDay));
}

DateTime DateTime::FromMilliseconds(std::int64_t ms) {
    return DateTime(static_cast<double>(ms) / kMsPerDay);
}

DateParts DateTime::Decode() const {
    const std::int64_t total = Milliseconds();
    // Division truncates toward zero; the adjustment below floors it so the time of day is never
    // negative. For example, -0.25 days is -21600000 ms: it first gives day 0 with -21600000 ms,
    // then becomes day -1 at 18:00, which is 1899-12-29 18:00.
    std::int64_t days = total / kMsPerDay;
    std::int64_t ms = total % kMsPerDay;
    if (ms < 0) {
        ms += kMsPerDay;
        --days;
    }
    DateParts p;
    CivilFromDays(days + kDayZero, p.year, p.month, p.day);
    p.millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    p.second = static_cast<int>(ms % 60);
    ms /= 60;
    p.minute = static_cast<int>(ms % 60);
    p.hour = static_cast<int>(ms / 60);
    return p;
}

DateTime DateTime::DatePart() const {
    const std::int64_t total = Milliseconds();
    std::int64_t days = total / kMsPerDay;
    // Same floor as in Decode: -0.25 days gives day -1, not 0.
    if (total % kMsPerDay < 0) --days;
    return FromMilliseconds(days * kMsPerDay);
}

DateTime DateTime::TimePart() const {
    // Always within one day and never negative, because DatePart floors.
    return FromMilliseconds(Milliseconds() - DatePart().Milliseconds());
}

std::string FormatDateTime(std::string_view pattern, DateTime value) {
    const DateParts p = value.Decode();
    std::string out;
    // Set after an hour so that the next m or mm means minutes; separators leave it unchanged. For
    // example, "hh:mm" at 14:05 gives "14:05", while "dd.mm.yyyy" gives the month.
    bool afterHour = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (StartsWithCI(pattern, i, "yyyy")) {
            out += Pad(p.year, 4), i += 4, afterHour = false;
        } else if (StartsWithCI(pattern, i, "yy")) {
            out += Pad(p.year % 100, 2), i += 2, afterHour = false;
        } else if (StartsWithCI(pattern, i, "mm")) {
            out += Pad(afterHour ? p.minute : p.month, 2), i += 2, afterHour = false;
        } else if (StartsWithCI(pattern, i, "m")) {
            out += std::to_string(afterHour ? p.minute : p.month), i += 1, afterHour = false;
        } else if (StartsWithCI(pattern, i, "dd")) {
            out += Pad(p.day, 2), i += 2, afterHour = false;
        } else if (StartsWithCI(pattern, i, "d")) {
            out += std::to_string(p.day), i += 1, afterHour = false;
        } else if (StartsWithCI(pattern, i, "hh")) {
            out += Pad(p.hour, 2), i += 2, afterHour = true;
        } else if (StartsWithCI(pattern, i, "h")) {
            out += std::to_string(p.hour), i += 1, afterHour = true;
        } else if (StartsWithCI(pattern, i, "nn")) {
            out += Pad(p.minute, 2), i += 2, afterHour = false;
        } else if (StartsWithCI(pattern, i, "n")) {
            out += std::to_string(p.minute), i += 1, afterHour = false;
        } else if (StartsWithCI(pattern, i, "ss")) {
            out += Pad(p.second, 2), i += 2, afterHour = false;
        } else if (StartsWithCI(pattern, i, "s")) {
            out += std::to_string(p.second), i += 1, afterHour = false;
        } else if (StartsWithCI(pattern, i, "zzz")) {
            out += Pad(p.millisecond, 3), i += 3, afterHour = false;
        } else {
            out += pattern[i++];  // separators keep an "hh:mm" pair together
        }
    }
    return out;
}

std::string ShortDateFormat() { return EnvOr("KOLVIRA_DATE_FORMAT", "dd.mm.yyyy"); }
std::string LongTimeFormat() { return EnvOr("KOLVIRA_TIME_FORMAT", "hh:nn:ss"); }

std::string DateToStr(DateTime value) { return FormatDateTime(ShortDateFormat(), value); }

std::string DateTimeToStr(DateTime value) {
    return FormatDateTime(ShortDateFormat(), value) + " " + FormatDateTime(LongTimeFormat(), value);
}

DateTime ParseDateTime(std::string_view pattern, std::string_view text) {
    DateParts p;
    // Fields missing from the pattern keep the defaults of DateParts, so "hh:nn" with "07:30"
    // gives 07:30 on day zero, which is 0.3125.
    std::size_t t = 0;
    auto fail = [&]() -> DateTime {
        throw ConvertError("'" + std::string(text) + "' is not a valid date and time");
    };
    // Reads exactly width digits, so "7/1/2024" fails against "dd/mm/yyyy".
    auto number = [&](std::size_t width, int& target) {
        if (t + width > text.size()) fail();
        int v = 0;
        for (std::size_t k = 0; k < width; ++k) {
            const char c = text[t + k];
            if (c < '0' || c > '9') fail();
            v = v * 10 + (c - '0');
        }
        target = v;
        t += width;
    };
    bool afterHour = false;
    for (std::size_t i = 0; i < pattern.size();) {
        if (StartsWithCI(pattern, i, "yyyy")) {
            number(4, p.year), i += 4, afterHour = false;
        } else if (StartsWithCI(pattern, i, "mm")) {
            number(2, afterHour ? p.minute : p.month), i += 2, afterHour = false;
        } else if (StartsWithCI(pattern, i, "dd")) {
            number(2, p.day), i += 2, afterHour = false;
        } else if (StartsWithCI(pattern, i, "hh")) {
            number(2, p.hour), i += 2, afterHour = true;
        } else if (StartsWithCI(pattern, i, "nn")) {
            number(2, p.minute), i += 2, afterHour = false;
        } else if (StartsWithCI(pattern, i, "ss")) {
            number(2, p.second), i += 2, afterHour = false;
        } else {
            // Any other pattern character, including a letter, must appear unchanged in the text;
            // the comparison is case-sensitive.
            if (t >= text.size() || text[t] != pattern[i]) fail();
            ++t, ++i;
        }
    }
    // Trailing text fails, and Encode then rejects fields out of range, such as 31 February.
    if (t != text.size()) fail();
    return DateTime::Encode(p);
}

}  // namespace platform
