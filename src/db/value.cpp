/*
 * Holds one database value as a kind tag plus storage: integers, booleans, decimal units and the
 * three date kinds share number_, with scale_, float_ and text_ for the rest. The factories
 * normalise on entry, so a Date keeps only its day start and a Time only its milliseconds since
 * that start. The As readers convert from whatever kind is held and throw ConvertError when no
 * rule fits. Equality compares kind and stored content, not converted values.
 */
#include "db/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/exception.h"
#include "platform/integer_text.h"
#include "platform/text.h"

namespace db {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

[[noreturn]] void CannotConvert(ValueKind from, const char* to) {
    // Indexed by ValueKind, so its order must follow the enum's.
    static const char* const names[] = {"NULL", "integer", "float", "decimal", "text", "date", "time", "timestamp", "boolean"};
    throw platform::ConvertError(std::string("Cannot convert a ") + names[static_cast<int>(from)] + " value to " + to);
}

// Rounds down even before millisecond zero: for -1, days starts at 0, the negative remainder
// lowers it to -1, and the result is -86400000.
std::int64_t DayStart(std::int64_t ms) {
    std::int64_t days = ms / kMsPerDay;
    if (ms % kMsPerDay < 0) --days;
    return days * kMsPerDay;
}

// Up to 15 significant digits, positional between 1E-5 and 1E15 and "1E20" / "1.5E-7"
// outside, the way the original prints doubles; "." whatever the locale.
std::string FloatText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text = buffer;
    // %G writes the exponent with a sign and at least two digits; the rest drops the '+' and the
    // leading zeros, so 1E+20 becomes 1E20 and 1.5E-07 becomes 1.5E-7.
    const auto e = text.find('E');
    if (e == std::string::npos) return text;
    std::string exponent = text.substr(e + 1);
    const bool negative = exponent[0] == '-';
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    return text.substr(0, e + 1) + (negative ? "-" : "") + exponent;
}

double ParseFloat(const std::string& text) {
    const std::string trimmed = platform::Trim(text);
    double value = 0.0;
    // from_chars reads the C format, with no leading '+' and no locale separator, and the whole
    // trimmed text must be consumed: "1.5x" stops before x and throws.
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size())
        throw platform::ConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

platform::DateTime ParseDate(const std::string& text) {
    const std::string trimmed = platform::Trim(text);
    const std::string date = platform::ShortDateFormat();
    // Forms are tried in order, the system's own first, then ISO; the first that parses wins, and
    // only a ConvertError moves on to the next.
    for (const std::string& pattern : {date + " " + platform::LongTimeFormat(), date,
                                       std::string("yyyy-mm-dd hh:nn:ss"), std::string("yyyy-mm-dd")}) {
        try {
            return platform::ParseDateTime(pattern, trimmed);
        } catch (const platform::ConvertError&) {
            // try the next form
        }
    }
    throw platform::ConvertError("'" + text + "' is not a valid date and time");
}

// Enough digits after the point for 15 significant ones, without trailing zeros.
Decimal DecimalFromDouble(double value) {
    if (!std::isfinite(value)) throw platform::ConvertError("Not a finite number");
    const double magnitude = std::fabs(value);
    // whole counts the digits before the point: 1234.5 gives 4 and a scale of 11, anything below 1
    // gives scale 15, and from 1E14 up the clamp gives scale 0.
    const int whole = magnitude >= 1.0 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
    Decimal d = Decimal::FromDouble(value, std::clamp(15 - whole, 0, 18));
    // Dropping trailing zeros keeps the value: units 2500 at scale 4 become 25 at scale 2.
    while (d.scale > 0 && d.units % 10 == 0) {
        d.units /= 10;
        --d.scale;
    }
    return d;
}

}  // namespace

Value Value::Integer(std::int64_t value) {
    Value v;
    v.kind_ = ValueKind::Integer;
    v.number_ = value;
    return v;
}

Value Value::Float(double value) {
    Value v;
    v.kind_ = ValueKind::Float;
    v.float_ = value;
    return v;
}

Value Value::FromDecimal(Decimal value) {
    Value v;
    v.kind_ = ValueKind::Decimal;
    v.number_ = value.units;
    v.scale_ = value.scale;
    return v;
}

Value Value::Text(std::string bytes) {
    Value v;
    v.kind_ = ValueKind::Text;
    v.text_ = std::move(bytes);
    return v;
}

Value Value::Date(platform::DateTime value) {
    Value v;
    v.kind_ = ValueKind::Date;
    v.number_ = DayStart(value.Milliseconds());
    return v;
}

Value Value::Time(platform::DateTime value) {
    Value v;
    v.kind_ = ValueKind::Time;
    const std::int64_t ms = value.Milliseconds();
    // Always from 0 to 86399999, even before millisecond zero: -1 gives 86399999.
    v.number_ = ms - DayStart(ms);
    return v;
}

Value Value::Timestamp(platform::DateTime value) {
    Value v;
    v.kind_ = ValueKind::Timestamp;
    v.number_ = value.Milliseconds();
    return v;
}

Value Value::Boolean(bool value) {
    Value v;
    v.kind_ = ValueKind::Boolean;
    v.number_ = value ? 1 : 0;
    return v;
}

std::string Value::AsString() const {
    switch (kind_) {
    case ValueKind::Null: return "";
    case ValueKind::Integer: return std::to_string(number_);
    case ValueKind::Float: return FloatText(float_);
    case ValueKind::Decimal: return AsDecimal().ToString();
    case ValueKind::Text: return text_;
    case ValueKind::Date: return platform::DateToStr(AsDateTime());
    case ValueKind::Time: return platform::FormatDateTime(platform::LongTimeFormat(), AsDateTime());
    case ValueKind::Timestamp: return platform::DateTimeToStr(AsDateTime());
    case ValueKind::Boolean: return number_ ? "True" : "False";
    }
    return "";
}

std::int32_t Value::AsInteger() const {
    const std::int64_t wide = AsInt64();
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max())
        throw platform::ConvertError(std::to_string(wide) + " does not fit a 32-bit integer");
    return static_cast<std::int32_t>(wide);
}

std::int64_t Value::AsInt64() const {
    switch (kind_) {
    case ValueKind::Null: return 0;
    case ValueKind::Integer:
    case ValueKind::Boolean: return number_;
    case ValueKind::Float: {
        // std::round takes halves away from zero (2.5 gives 3, -2.5 gives -3). The bounds are
        // -2^63 and 2^63, the latter itself out of range. Because the test is negated, a NaN fails
        // both comparisons and throws too.
        const double rounded = std::round(float_);
        if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
            throw platform::ConvertError(FloatText(float_) + " does not fit a 64-bit integer");
        return static_cast<std::int64_t>(rounded);
    }
    case ValueKind::Decimal: return AsDecimal().Rescaled(0).units;
    case ValueKind::Text: return platform::StrToInt64(text_);
    // Date, Time and Timestamp have no integer reading.
    default: CannotConvert(kind_, "an integer");
    }
}

double Value::AsFloat() const {
    switch (kind_) {
    case ValueKind::Null: return 0.0;
    case ValueKind::Integer:
    case ValueKind::Boolean: return static_cast<double>(number_);
    case ValueKind::Float: return float_;
    case ValueKind::Decimal: return AsDecimal().ToDouble();
    case ValueKind::Text: return ParseFloat(text_);
    // Date, Time and Timestamp read as a day count, the reverse of AsDateTime's numeric case.
    default: return AsDateTime().Days();
    }
}

platform::DateTime Value::AsDateTime() const {
    switch (kind_) {
    case ValueKind::Null: return platform::DateTime();
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::Timestamp: return platform::DateTime::FromMilliseconds(number_);
    case ValueKind::Integer:
    case ValueKind::Float:
    // Numbers are read as days; a Boolean falls to the default and throws.
    case ValueKind::Decimal: return platform::DateTime(AsFloat());
    case ValueKind::Text: return ParseDate(text_);
    default: CannotConvert(kind_, "a date");
    }
}

Decimal Value::AsDecimal() const {
    switch (kind_) {
    case ValueKind::Null: return Decimal{};
    case ValueKind::Integer:
    case ValueKind::Boolean: return Decimal{number_, 0};
    case ValueKind::Decimal: return Decimal{number_, scale_};
    case ValueKind::Float: return DecimalFromDouble(float_);
    case ValueKind::Text: return Decimal::Parse(text_);
    default: CannotConvert(kind_, "a decimal");
    }
}

bool Value::AsBoolean() const {
    switch (kind_) {
    case ValueKind::Null: return false;
    // Only the first byte counts: "Yes" and "true" are true, while "1", "No" and "" are false.
    case ValueKind::Text: return !text_.empty() && std::string_view("TtYy").find(text_[0]) != std::string_view::npos;
    case ValueKind::Float: return float_ != 0.0;
    case ValueKind::Integer:
    case ValueKind::Boolean:
    case ValueKind::Decimal: return number_ != 0;
    default: CannotConvert(kind_, "a boolean");
    }
}

bool operator==(const Value& a, const Value& b) {
    // Kinds must match: Integer 1 and Decimal 1 differ, so a value stored as another kind reads as
    // changed.
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case ValueKind::Null: return true;
    // A NaN never equals itself, so a Float holding NaN always counts as changed.
    case ValueKind::Float: return a.float_ == b.float_;
    case ValueKind::Text: return a.text_ == b.text_;
    case ValueKind::Decimal: return a.AsDecimal() == b.AsDecimal();
    // Integer, Boolean, Date, Time and Timestamp compare by number_.
    default: return a.number_ == b.number_;
    }
}

}  // namespace db
