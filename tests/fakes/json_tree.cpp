/*
 * Recursive-descent reader that checks that a whole text is one JSON value and builds a JsonValue
 * tree from it. Parser keeps one position into the text and a count of enclosing containers; Value
 * dispatches on the first character to the container, string, literal or number readers, each
 * advancing the position and reporting failure by returning false, which every caller passes
 * straight up. keptDepth_ decides how much of the tree is stored: ParseJson keeps every level,
 * ParseJsonMembers only the top object's member names.
 */
#include "fakes/json_tree.h"

#include <limits>
#include <stdexcept>

namespace fakes {
namespace {

class Parser {
public:
    // Values nested deeper than keptDepth are checked but not stored.
    Parser(std::string_view text, int keptDepth) : text_(text), keptDepth_(keptDepth) {}

    // Only blanks may follow the value, so "{} x" and "{}{}" both fail.
    std::optional<JsonValue> Document() {
        JsonValue value;
        if (!Value(value)) return std::nullopt;
        SkipBlanks();
        if (pos_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    // Only the four JSON blanks are skipped; a byte order mark falls through to Number and fails
    // the parse.
    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    bool Take(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // substr stops at the end of the text, so a truncated word such as "tru" simply does not
    // match.
    bool Word(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    bool Value(JsonValue& out) {
        SkipBlanks();
        if (pos_ >= text_.size()) return false;
        // start marks where raw begins, so raw is the value's exact received text, blanks inside
        // it included.
        const std::size_t start = pos_;
        bool ok = false;
        switch (text_[pos_]) {
        case '{':
            ++depth_;
            ok = ObjectBody(out);
            --depth_;
            break;
        case '[':
            ++depth_;
            ok = ArrayBody(out);
            --depth_;
            break;
        case '"':
            out.kind = JsonValue::Kind::String;
            ok = String(out.text);
            break;
        case 't':
        case 'f':
            out.kind = JsonValue::Kind::Boolean;
            // The text copies whichever word was consumed, "true" or "false".
            ok = Word("true") || Word("false");
            out.text = std::string(text_.substr(start, pos_ - start));
            break;
        case 'n':
            out.kind = JsonValue::Kind::Null;
            ok = Word("null");
            break;
        // Anything else is tried as a number, which also rejects "+1", ".5" and stray bytes.
        default: ok = Number(out); break;
        }
        // An unkept value loses its text and gets no raw. Trace for ParseJsonMembers on
        // {"g~1":{"t":[1]}}: the member value is read at depth 1 > 0, so it stays an empty Object,
        // while the top object at depth 0 keeps its names and its whole raw text.
        if (!Kept()) out.text.clear();
        if (ok && Kept()) out.raw = std::string(text_.substr(start, pos_ - start));
        return ok;
    }

    // depth_ counts the containers around the value being read; inside a container's
    // body it includes that container, whose entries are kept when it is.
    bool Kept() const { return depth_ <= keptDepth_; }
    bool EntriesKept() const { return depth_ - 1 <= keptDepth_; }

    // "{ }" is accepted; a trailing comma fails because a name must start with a quote. Repeated
    // names are all kept in order.
    bool ObjectBody(JsonValue& out) {
        out.kind = JsonValue::Kind::Object;
        ++pos_;
        SkipBlanks();
        if (Take('}')) return true;
        do {
            SkipBlanks();
            std::string name;
            if (!String(name)) return false;
            SkipBlanks();
            if (!Take(':')) return false;
            JsonValue member;
            if (!Value(member)) return false;
            if (EntriesKept()) out.members.emplace_back(std::move(name), std::move(member));
            SkipBlanks();
        } while (Take(','));
        return Take('}');
    }

    // "[1,]" fails because the "]" after the comma goes to Number.
    bool ArrayBody(JsonValue& out) {
        out.kind = JsonValue::Kind::Array;
        ++pos_;
        SkipBlanks();
        if (Take(']')) return true;
        do {
            JsonValue item;
            if (!Value(item)) return false;
            if (EntriesKept()) out.items.push_back(std::move(item));
            SkipBlanks();
        } while (Take(','));
        return Take(']');
    }

    // An optional minus, digits, an optional fraction and an optional signed exponent; "1." and
    // "1e" fail, and the literal is kept unchanged, as in "-12.5e+3".
    bool Number(JsonValue& out) {
        out.kind = JsonValue::Kind::Number;
        const std::size_t start = pos_;
        Take('-');
        if (!Digits()) return false;
        if (Take('.') && !Digits()) return false;
        if (Take('e') || Take('E')) {
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        out.text = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    bool Digits() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }

    // Raw control bytes are rejected, escapes are decoded once, and an unknown escape or a missing
    // closing quote fails.
    bool String(std::string& out) {
        if (!Take('"')) return false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) return false;
            const char e = text_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
                if (!Unicode(out)) return false;
                break;
            default: return false;
            }
        }
        return false;
    }

    bool Unicode(std::string& out) {
        if (pos_ + 4 > text_.size()) return false;
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[pos_++];
            code <<= 4;
            if (h >= '0' && h <= '9') code |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f') code |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') code |= static_cast<unsigned>(h - 'A' + 10);
            else return false;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int keptDepth_;
};

}  // namespace

// A linear search in the order sent, so the first of repeated names answers.
bool JsonValue::Has(std::string_view name) const {
    for (const auto& member : members)
        if (member.first == name) return true;
    return false;
}

const JsonValue& JsonValue::operator[](std::string_view name) const {
    for (const auto& member : members)
        if (member.first == name) return member.second;
    throw std::out_of_range("no member \"" + std::string(name) + "\"");
}

// The largest int as keptDepth keeps every level.
std::optional<JsonValue> ParseJson(std::string_view text) {
    return Parser(text, std::numeric_limits<int>::max()).Document();
}

std::optional<JsonValue> ParseJsonMembers(std::string_view text) { return Parser(text, 0).Document(); }

}  // namespace fakes
