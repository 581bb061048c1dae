#pragma once
// The JSON value model of requests and replies. Objects keep their members in the
// order they were added and may hold one name more than once: every occurrence is
// written, and a lookup by name answers with the first. Texts are bytes in the
// system's ANSI code page and are never transcoded here.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/number.h"

namespace json {

class Value;
struct Member;

class Array {
public:
    Array& Add(Value value);

    std::size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const std::vector<Value>& Items() const { return items_; }
    std::vector<Value>& Items() { return items_; }

private:
    std::vector<Value> items_;
};

class Object {
public:
    // Appends a member after the existing ones, even when the name already occurs.
    Object& Add(std::string name, Value value);

    std::size_t Size() const { return members_.size(); }
    bool Empty() const { return members_.empty(); }
    const std::vector<Member>& Members() const { return members_; }

    // The first member of that name (exact, case-sensitive), or nullptr.
    const Value* Find(std::string_view name) const;
    Value* Find(std::string_view name);

    // Lookups that throw MissingMember when no member has the name and WrongType
    // when the first one holds another kind of value.
    const Value& Get(std::string_view name) const;
    const std::string& GetString(std::string_view name) const;
    const std::string& GetNumberText(std::string_view name) const;
    std::int64_t GetInt(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    const Object& GetObject(std::string_view name) const;
    const Array& GetArray(std::string_view name) const;

private:
    std::vector<Member> members_;
};

class Value {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data_(b) {}
    Value(Number n) : data_(std::move(n)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(Array a) : data_(std::move(a)) {}
    Value(Object o) : data_(std::move(o)) {}
    // Integers become numbers in plain decimal; binary floating point has no
    // constructor on purpose: it must be formatted (FloatText) before it travels.
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Value(T n) : data_(Number(std::to_string(n))) {}

    Kind GetKind() const { return static_cast<Kind>(data_.index()); }
    bool IsNull() const { return GetKind() == Kind::Null; }
    bool IsBool() const { return GetKind() == Kind::Bool; }
    bool IsNumber() const { return GetKind() == Kind::Number; }
    bool IsString() const { return GetKind() == Kind::String; }
    bool IsArray() const { return GetKind() == Kind::Array; }
    bool IsObject() const { return GetKind() == Kind::Object; }

    // Each throws WrongType when the value is of another kind.
    bool AsBool() const;
    const std::string& AsString() const;
    const std::string& AsNumberText() const;
    // A number written as a whole decimal within 64 bits; platform::ConvertError otherwise.
    std::int64_t AsInt() const;
    const Array& AsArray() const;
    Array& AsArray();
    const Object& AsObject() const;
    Object& AsObject();

    // The value as one text: a string's content, a number's literal text,
    // "true", "false", "null", and the empty text for an object or an array.
    std::string Text() const;

private:
    // Alternatives in the order of Kind.
    std::variant<std::monostate, bool, Number, std::string, Array, Object> data_;
};

struct Member {
    std::string name;
    Value value;
};

}  // namespace json
