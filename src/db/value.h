#pragma once
// One database value of any column or parameter type, NULL included, with the
// conversions the system reads values through: a NULL reads as "" / 0 / 0.0 / false /
// day zero, numbers and texts convert into each other, and an impossible conversion
// throws platform::ConvertError.
#include <cstdint>
#include <string>

#include "db/decimal.h"
#include "platform/date_time.h"

namespace db {

enum class ValueKind { Null, Integer, Float, Decimal, Text, Date, Time, Timestamp, Boolean };

class Value {
public:
    Value() = default;  // NULL

    static Value Integer(std::int64_t value);
    static Value Float(double value);
    static Value FromDecimal(Decimal value);
    static Value Text(std::string bytes);  // bytes as they are, never transcoded
    static Value Date(platform::DateTime value);       // the date part is kept
    static Value Time(platform::DateTime value);       // the time of day is kept
    static Value Timestamp(platform::DateTime value);  // to the millisecond
    static Value Boolean(bool value);

    ValueKind Kind() const { return kind_; }
    bool IsNull() const { return kind_ == ValueKind::Null; }

    // Texts: integers in decimal, decimals with every digit of their scale ("12.3400"),
    // doubles with up to 15 significant digits and "." as the point, dates and times in
    // the system's short date and long time formats, booleans as "True" / "False".
    std::string AsString() const;
    std::int32_t AsInteger() const;  // throws ConvertError beyond 32 bits
    std::int64_t AsInt64() const;
    double AsFloat() const;
    platform::DateTime AsDateTime() const;
    Decimal AsDecimal() const;
    bool AsBoolean() const;

    // Same kind and same content; two NULLs are equal. Used to tell changed fields.
    friend bool operator==(const Value& a, const Value& b);

private:
    ValueKind kind_ = ValueKind::Null;
    std::int64_t number_ = 0;  // integer, decimal units, boolean, or milliseconds of a date
    int scale_ = 0;
    double float_ = 0.0;
    std::string text_;
};

}  // namespace db
