#pragma once
// A date-time value counted, as the stored values of the shop's databases and the
// "12/30/1899" outputs expect, in days since 1899-12-30 with the time of day as the
// fraction. Formatting takes a pattern and no shared settings, so every call is
// thread-safe.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class DateTime {
public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : days_(days) {}

    static DateTime Now();    // local date and time
    static DateTime Today();  // local date, time 00:00
    // Throws ConvertError for a date or time that does not exist.
    static DateTime Encode(const DateParts& parts);
    static DateTime EncodeDate(int year, int month, int day);

    DateParts Decode() const;
    double Days() const { return days_; }
    DateTime DatePart() const;
    DateTime TimePart() const;
    int Year() const { return Decode().year; }

    // Whole milliseconds since day zero; the exact form used for comparing and storing.
    std::int64_t Milliseconds() const;
    static DateTime FromMilliseconds(std::int64_t ms);

    // Whether the clock of this computer ever shows this local date and time: not when
    // it is put forward over it (the hour summer time skips), in the zone that TZ names
    // or else the system's.
    bool ExistsLocally() const;

    friend bool operator==(DateTime a, DateTime b) { return a.Milliseconds() == b.Milliseconds(); }
    friend auto operator<=>(DateTime a, DateTime b) { return a.Milliseconds() <=> b.Milliseconds(); }

private:
    double days_ = 0.0;
};

// Formats with the letters the system's fixed patterns use: yyyy, yy, mm, dd, m, d,
// hh, h, nn, n, ss, s, zzz; any other character is copied as it is.
// "mm" right after "hh"/"h" means minutes, as in the original's patterns.
std::string FormatDateTime(std::string_view pattern, DateTime value);

// The date and time texts of log lines and other human-readable places.
// They default to "dd.mm.yyyy" and "hh:nn:ss" and can be changed through the
// environment settings KOLVIRA_DATE_FORMAT and KOLVIRA_TIME_FORMAT.
std::string ShortDateFormat();
std::string LongTimeFormat();
std::string DateToStr(DateTime value);
std::string DateTimeToStr(DateTime value);  // date, one blank, time

// Parses "dd/mm/yyyy hh:nn:ss"-like texts whose parts follow the given pattern
// (the letters yyyy, mm, dd, hh, nn, ss and literal separators). Throws ConvertError.
DateTime ParseDateTime(std::string_view pattern, std::string_view text);

}  // namespace platform
