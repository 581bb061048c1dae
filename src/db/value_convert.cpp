/*
 * Converts a value to the kind a field type keeps by reading it through Value's As conversions, so
 * range and parse failures come out as ConvertError; NULL and the Unknown type pass through
 * unchanged.
 */
#include "db/value_convert.h"

#include <limits>

#include "platform/exception.h"

namespace db {

Value ConvertForField(const Value& value, FieldType type, int scale) {
    if (value.IsNull()) return value;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob:
        return value.Kind() == ValueKind::Text ? value : Value::Text(value.AsString());
    case FieldType::Smallint: {
        // The value is read as 32 bits first, then checked against 16: 40000 passes AsInteger but
        // throws here.
        const std::int32_t v = value.AsInteger();
        if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
            throw platform::ConvertError(std::to_string(v) + " does not fit a 16-bit integer");
        return Value::Integer(v);
    }
    case FieldType::Integer: return Value::Integer(value.AsInteger());
    case FieldType::Largeint: return Value::Integer(value.AsInt64());
    case FieldType::Float: return Value::Float(value.AsFloat());
    // Brought to the field's own scale, so all values of one field share it.
    case FieldType::FmtBcd: return Value::FromDecimal(value.AsDecimal().Rescaled(scale));
    case FieldType::Date: return Value::Date(value.AsDateTime());
    case FieldType::Time: return Value::Time(value.AsDateTime());
    case FieldType::DateTime: return Value::Timestamp(value.AsDateTime());
    case FieldType::Boolean: return Value::Boolean(value.AsBoolean());
    case FieldType::Unknown: break;
    }
    return value;
}

}  // namespace db
