/*
 * Serializes the value tree recursively. AppendValue dispatches by kind to AppendString,
 * AppendArray and AppendObject, which call back into it for nested values. Each Write overload
 * first estimates the output size with the Length overloads to reserve the buffer once, then
 * appends into it. Number texts are copied verbatim.
 */
#include "json/writer.h"

#include "json/hex_escape.h"

namespace json {
namespace {

void AppendValue(std::string& out, const Value& value);

// Runs of bytes that need no escape are copied whole.
void AppendString(std::string& out, const std::string& text) {
    out += '"';
    const char* run = text.data();
    const char* const end = run + text.size();
    for (const char* p = run; p != end; ++p) {
        const char c = *p;
        // The cast makes bytes from 0x80 up count as at least 0x20, so ANSI bytes pass unchanged.
        // Only control bytes, quote, backslash and slash stop the run.
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\' && c != '/') continue;
        // The pending unescaped run is flushed before the escape is written, keeping byte order.
        out.append(run, p);
        run = p + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            // Only control bytes below 0x20 without a short escape reach this point.
            default: AppendHexEscape(out, c);
        }
    }
    // Copies the tail after the last escaped byte, or the whole text when nothing needed escaping.
    out.append(run, end);
    out += '"';
}

void AppendObject(std::string& out, const Object& object) {
    out += '{';
    bool first = true;
    for (const Member& m : object.Members()) {
        // A comma goes before every member but the first.
        if (!first) out += ',';
        first = false;
        AppendString(out, m.name);
        out += ':';
        AppendValue(out, m.value);
    }
    out += '}';
}

void AppendArray(std::string& out, const Array& array) {
    out += '[';
    bool first = true;
    for (const Value& item : array.Items()) {
        if (!first) out += ',';
        first = false;
        AppendValue(out, item);
    }
    out += ']';
}

void AppendValue(std::string& out, const Value& value) {
    switch (value.GetKind()) {
        case Value::Kind::Null: out += "null"; break;
        case Value::Kind::Bool: out += value.AsBool() ? "true" : "false"; break;
        case Value::Kind::Number: out += value.AsNumberText(); break;
        case Value::Kind::String: AppendString(out, value.AsString()); break;
        case Value::Kind::Array: AppendArray(out, value.AsArray()); break;
        case Value::Kind::Object: AppendObject(out, value.AsObject()); break;
    }
}

// The length written before escapes: reserving it (and an eighth more for them) spares a
// large body the copies of a growing buffer.
std::size_t Length(const Value& value);

std::size_t Length(const Object& object) {
    // The 2 counts the braces; each member adds its name plus 4 for the name's quotes, the colon
    // and a comma. For example, {"a":1} is estimated at 2+1+4+1 = 8 against the 7 bytes written.
    std::size_t length = 2;
    for (const Member& m : object.Members()) length += m.name.size() + 4 + Length(m.value);
    return length;
}

std::size_t Length(const Array& array) {
    std::size_t length = 2;
    for (const Value& item : array.Items()) length += 1 + Length(item);
    return length;
}

std::size_t Length(const Value& value) {
    switch (value.GetKind()) {
        case Value::Kind::Number: return value.AsNumberText().size();
        // The 2 accounts for the surrounding quotes.
        case Value::Kind::String: return value.AsString().size() + 2;
        case Value::Kind::Array: return Length(value.AsArray());
        case Value::Kind::Object: return Length(value.AsObject());
        // Null and Bool are covered by 5, the length of "false", the longest of null, true and
        // false.
        default: return 5;
    }
}

template <typename T, typename Append>
std::string Written(const T& value, Append append) {
    std::string out;
    const std::size_t length = Length(value);
    // The extra eighth leaves room for escapes; for an estimate of 8 the reserve is 9.
    out.reserve(length + length / 8);
    append(out, value);
    return out;
}

}  // namespace

std::string Write(const Value& value) { return Written(value, AppendValue); }
std::string Write(const Object& object) { return Written(object, AppendObject); }
std::string Write(const Array& array) { return Written(array, AppendArray); }

}  // namespace json
