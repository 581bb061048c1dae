#pragma once
// A handle on one field of a dataset: reads the current record's value with the
// conversions of db::Value (NULL reads as "" / 0 / 0.0), and writes it while the
// dataset is being edited or appended, converting to the field's own type.
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/decimal.h"
#include "db/field_type.h"
#include "db/value.h"
#include "platform/date_time.h"

namespace db {

class DataSet;

class Field {
public:
    const FieldDef& Def() const;
    const std::string& FieldName() const { return Def().name; }
    FieldType DataType() const { return Def().type; }
    int Size() const { return Def().size; }
    int Scale() const { return Def().scale; }
    bool Required() const { return Def().required; }
    // A NOT NULL column that a trigger fills may be left empty in the dataset.
    void SetRequired(bool required);

    const Value& GetValue() const;
    // The value as read from the database; for an appended record, the current one.
    const Value& OldValue() const;
    bool IsNull() const { return GetValue().IsNull(); }
    std::string AsString() const { return GetValue().AsString(); }
    std::int32_t AsInteger() const { return GetValue().AsInteger(); }
    std::int64_t AsInt64() const { return GetValue().AsInt64(); }
    double AsFloat() const { return GetValue().AsFloat(); }
    platform::DateTime AsDateTime() const { return GetValue().AsDateTime(); }
    Decimal AsDecimal() const { return GetValue().AsDecimal(); }
    bool AsBoolean() const { return GetValue().AsBoolean(); }

    // Throw platform::DatabaseError outside Edit and Insert, platform::ConvertError
    // when the value does not suit the field's type.
    void SetValue(const Value& value);
    void Clear() { SetValue(Value()); }
    void SetAsString(std::string bytes) { SetValue(Value::Text(std::move(bytes))); }
    void SetAsInteger(std::int32_t value) { SetValue(Value::Integer(value)); }
    void SetAsInt64(std::int64_t value) { SetValue(Value::Integer(value)); }
    void SetAsFloat(double value) { SetValue(Value::Float(value)); }
    void SetAsDateTime(platform::DateTime value) { SetValue(Value::Timestamp(value)); }
    void SetAsDecimal(Decimal value) { SetValue(Value::FromDecimal(value)); }
    void SetAsBoolean(bool value) { SetValue(Value::Boolean(value)); }

private:
    friend class DataSet;
    Field(DataSet& dataSet, std::size_t index) : dataSet_(&dataSet), index_(index) {}

    DataSet* dataSet_;
    std::size_t index_;
};

}  // namespace db
