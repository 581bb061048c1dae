#include "json/writer.h"

#include "json/hex_escape.h"

namespace json {
namespace {

void AppendValue(std::string& out, const Value& value);

void AppendString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '/': out += "\\/"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    AppendHexEscape(out, c);
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void AppendObject(std::string& out, const Object& object) {
    out += '{';
    bool first = true;
    for (const Member& m : object.Members()) {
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

}  // namespace

std::string Write(const Value& value) {
    std::string out;
    AppendValue(out, value);
    return out;
}

std::string Write(const Object& object) {
    std::string out;
    AppendObject(out, object);
    return out;
}

std::string Write(const Array& array) {
    std::string out;
    AppendArray(out, array);
    return out;
}

}  // namespace json
