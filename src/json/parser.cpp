#include "json/parser.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <string>
#include <vector>

#include "json/errors.h"
#include "json/numbers_aside.h"
#include "platform/code_page.h"

namespace json {
namespace {

// Builds the value model from the parser's events; containers under construction
// wait on a stack, so nesting costs no recursion.
class Builder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Builder> {
public:
    bool Null() { return Put(Value()); }
    bool Bool(bool b) { return Put(Value(b)); }
    explicit Builder(const std::vector<std::string>& numbers) : numbers_(numbers) {}

    // Every whole literal reaches the parser masked, in text order: take it back. A
    // number found in a malformed run was not masked, and the parse fails right after it.
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        if (nextNumber_ >= numbers_.size()) return Put(Value(Number(std::string(text, length))));
        return Put(Value(Number(numbers_[nextNumber_++])));
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return Put(Value(Ansi(text, length)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        keys_.back() = Ansi(text, length);
        return true;
    }
    bool StartObject() { return Open(Value(Object())); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(Value(Array())); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    bool TooDeep() const { return tooDeep_; }
    Value TakeRoot() { return std::move(root_); }

private:
    static std::string Ansi(const char* text, rapidjson::SizeType length) {
        return platform::Utf8ToAnsi(std::string_view(text, length));
    }

    bool Open(Value container) {
        if (open_.size() >= static_cast<std::size_t>(kMaxDepth)) {
            tooDeep_ = true;
            return false;
        }
        open_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }

    bool Close() {
        Value done = std::move(open_.back());
        open_.pop_back();
        keys_.pop_back();
        return Put(std::move(done));
    }

    bool Put(Value value) {
        if (open_.empty()) {
            root_ = std::move(value);
        } else if (open_.back().IsArray()) {
            open_.back().AsArray().Add(std::move(value));
        } else {
            open_.back().AsObject().Add(std::move(keys_.back()), std::move(value));
        }
        return true;
    }

    const std::vector<std::string>& numbers_;
    std::size_t nextNumber_ = 0;
    std::vector<Value> open_;
    std::vector<std::string> keys_;  // the pending member name of each open container
    Value root_;
    bool tooDeep_ = false;
};

}  // namespace

Value Parse(std::string_view ansiText) {
    const NumbersAside aside = SetNumbersAside(platform::AnsiToUtf8(ansiText));
    const std::string& utf8 = aside.text;
    rapidjson::MemoryStream stream(utf8.data(), utf8.size());
    rapidjson::Reader reader;
    Builder builder(aside.literals);
    constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
    if (builder.TooDeep()) {
        throw ParseError("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    if (result.IsError()) {
        throw ParseError("Invalid JSON at offset " + std::to_string(result.Offset()) + ": " +
                         rapidjson::GetParseError_En(result.Code()));
    }
    // The parser takes a NUL byte for the end of the text; anything after it is trailing text.
    if (stream.Tell() != utf8.size()) {
        throw ParseError("Invalid JSON at offset " + std::to_string(stream.Tell()) +
                         ": text after the value");
    }
    return builder.TakeRoot();
}

}  // namespace json
