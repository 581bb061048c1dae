/*
 * Implements the value model's accessors and lookups. Every As... method checks the variant's kind
 * through Expect, which throws WrongType naming both kinds. Object lookups scan the members
 * linearly, and the typed getters pair Get with a kind check whose message names the member. AsInt
 * parses the held number text and never converts the literal any other way.
 */
#include "json/value.h"

#include <charconv>
#include <utility>

#include "json/errors.h"
#include "platform/exception.h"

namespace json {
namespace {

// These phrases fill messages of the form "X is a string, not a number". The final return is
// reached only for a Kind outside its enumerators.
std::string_view KindName(Value::Kind kind) {
    switch (kind) {
        case Value::Kind::Null: return "null";
        case Value::Kind::Bool: return "a boolean";
        case Value::Kind::Number: return "a number";
        case Value::Kind::String: return "a string";
        case Value::Kind::Array: return "an array";
        case Value::Kind::Object: return "an object";
    }
    return "unknown";
}

// For example, a member "id" holding a string looked up as a number gives: JSON member "id" is a
// string, not a number.
[[noreturn]] void ThrowWrongType(std::string subject, Value::Kind found, Value::Kind expected) {
    throw WrongType(subject + " is " + std::string(KindName(found)) + ", not " +
                    std::string(KindName(expected)));
}

void Expect(const Value& value, Value::Kind expected) {
    if (value.GetKind() != expected) ThrowWrongType("JSON value", value.GetKind(), expected);
}

// The member of that name, checked for the expected kind.
const Value& Typed(const Object& object, std::string_view name, Value::Kind expected) {
    // Get throws MissingMember before any kind check, so an absent member is reported as missing,
    // not as the wrong type.
    const Value& value = object.Get(name);
    if (value.GetKind() != expected) {
        ThrowWrongType("JSON member \"" + std::string(name) + "\"", value.GetKind(), expected);
    }
    return value;
}

}  // namespace

Array& Array::Add(Value value) {
    items_.push_back(std::move(value));
    return *this;
}

Object& Object::Add(std::string name, Value value) {
    members_.push_back(Member{std::move(name), std::move(value)});
    return *this;
}

// The first match wins, so later members with the same name are reachable only through Members().
const Value* Object::Find(std::string_view name) const {
    for (const Member& m : members_) {
        if (m.name == name) return &m.value;
    }
    return nullptr;
}

Value* Object::Find(std::string_view name) {
    // Reuses the const search; the pointer it returns points into this object's own members, which
    // this non-const overload may modify.
    return const_cast<Value*>(std::as_const(*this).Find(name));
}

const Value& Object::Get(std::string_view name) const {
    const Value* value = Find(name);
    if (value == nullptr) throw MissingMember("JSON member \"" + std::string(name) + "\" is missing");
    return *value;
}

const std::string& Object::GetString(std::string_view name) const {
    return Typed(*this, name, Value::Kind::String).AsString();
}

const std::string& Object::GetNumberText(std::string_view name) const {
    return Typed(*this, name, Value::Kind::Number).AsNumberText();
}

// Two failures are possible: WrongType when the member is not a number, then ConvertError from
// AsInt when its text is not a whole 64-bit integer.
std::int64_t Object::GetInt(std::string_view name) const {
    return Typed(*this, name, Value::Kind::Number).AsInt();
}

bool Object::GetBool(std::string_view name) const {
    return Typed(*this, name, Value::Kind::Bool).AsBool();
}

const Object& Object::GetObject(std::string_view name) const {
    return Typed(*this, name, Value::Kind::Object).AsObject();
}

const Array& Object::GetArray(std::string_view name) const {
    return Typed(*this, name, Value::Kind::Array).AsArray();
}

bool Value::AsBool() const {
    Expect(*this, Kind::Bool);
    return std::get<bool>(data_);
}

const std::string& Value::AsString() const {
    Expect(*this, Kind::String);
    return std::get<std::string>(data_);
}

const std::string& Value::AsNumberText() const {
    Expect(*this, Kind::Number);
    return std::get<Number>(data_).Text();
}

std::int64_t Value::AsInt() const {
    const std::string& text = AsNumberText();
    std::int64_t result = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts an optional minus and decimal digits only: "12.5" stops at '.', so ptr !=
    // end, and "9223372036854775808" yields result_out_of_range. Both reach the throw below.
    const auto [ptr, ec] = std::from_chars(text.data(), end, result);
    if (ec != std::errc() || ptr != end) {
        throw platform::ConvertError("JSON number " + text + " is not a whole number of 64 bits");
    }
    return result;
}

const Array& Value::AsArray() const {
    Expect(*this, Kind::Array);
    return std::get<Array>(data_);
}

Array& Value::AsArray() {
    Expect(*this, Kind::Array);
    return std::get<Array>(data_);
}

const Object& Value::AsObject() const {
    Expect(*this, Kind::Object);
    return std::get<Object>(data_);
}

Object& Value::AsObject() {
    Expect(*this, Kind::Object);
    return std::get<Object>(data_);
}

std::string Value::Text() const {
    switch (GetKind()) {
        case Kind::Null: return "null";
        case Kind::Bool: return std::get<bool>(data_) ? "true" : "false";
        case Kind::Number: return std::get<Number>(data_).Text();
        case Kind::String: return std::get<std::string>(data_);
        case Kind::Array:
        case Kind::Object: return {};
    }
    return {};
}

}  // namespace json
