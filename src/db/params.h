#pragma once
// Named parameter values of a statement, or one row of an array run. Names are
// matched without regard to case. A parameter that was never given a value is
// "unassigned", which a single run reports as an error rather than binding NULL.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/decimal.h"
#include "db/value.h"
#include "platform/date_time.h"

namespace db {

class Param {
public:
    explicit Param(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    const Value& Get() const { return value_; }
    bool Assigned() const { return assigned_; }

    void SetValue(Value value);
    void Clear() { SetValue(Value()); }  // NULL
    void SetAsInteger(std::int32_t value) { SetValue(Value::Integer(value)); }
    void SetAsInt64(std::int64_t value) { SetValue(Value::Integer(value)); }
    void SetAsFloat(double value) { SetValue(Value::Float(value)); }
    void SetAsDecimal(Decimal value) { SetValue(Value::FromDecimal(value)); }
    void SetAsString(std::string bytes) { SetValue(Value::Text(std::move(bytes))); }
    void SetAsDate(platform::DateTime value) { SetValue(Value::Date(value)); }
    void SetAsTime(platform::DateTime value) { SetValue(Value::Time(value)); }
    void SetAsDateTime(platform::DateTime value) { SetValue(Value::Timestamp(value)); }
    void SetAsBoolean(bool value) { SetValue(Value::Boolean(value)); }

private:
    std::string name_;
    Value value_;
    bool assigned_ = false;
};

class Params {
public:
    Params() = default;
    // One unassigned parameter per name.
    explicit Params(const std::vector<std::string>& names);

    std::size_t Count() const { return items_.size(); }
    Param& At(std::size_t index) { return items_.at(index); }
    const Param& At(std::size_t index) const { return items_.at(index); }

    const Param* Find(std::string_view name) const;
    // Throws platform::DatabaseError "Parameter 'X' not found".
    Param& ByName(std::string_view name);
    // The parameter of that name, added when missing: how array rows are filled.
    Param& Set(std::string_view name, Value value);

private:
    std::size_t IndexOf(std::string_view name) const;  // Count() when missing

    std::vector<Param> items_;
};

}  // namespace db
