/*
 * Parses one filter comparison and tests rows against it. Parse walks the text with a Reader in a
 * fixed order: an optional UPPER(, a field name, an operator, then a quoted or numeric literal. It
 * resolves the name to a column index once. Matches then reads only that column of each row and
 * compares either as text or as rescaled decimals.
 */
#include "db/filter_expression.h"

#include <algorithm>
#include <cctype>

#include "db/decimal.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace db {
namespace {

// A cursor over the filter text. Every method skips leading blanks first, and a failed Take or
// TakeWord leaves the position just after those blanks.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // An exact, case-sensitive match of the symbol at the cursor.
    bool Take(const std::string& word) {
        SkipBlanks();
        if (text_.compare(pos_, word.size(), word) != 0) return false;
        pos_ += word.size();
        return true;
    }
    bool TakeWord(const std::string& word) {  // a keyword, any case, followed by no name character
        SkipBlanks();
        if (pos_ + word.size() > text_.size() || !platform::SameText(text_.substr(pos_, word.size()), word))
            return false;
        const std::size_t end = pos_ + word.size();
        // Rejects a match that runs on into a longer name, so UPPERX is read as a field name, not
        // as UPPER.
        if (end < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_'))
            return false;
        pos_ = end;
        return true;
    }
    // Takes letters, digits, '_' and '$'. An empty result means no name starts here.
    std::string Name() {
        SkipBlanks();
        const std::size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' || text_[pos_] == '$'))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }
    bool Quoted(std::string& out) {
        SkipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != '\'') return false;
        // A doubled quote adds one quote and skips both, and a single quote closes the literal.
        // Reaching the end without a closing quote returns false.
        for (++pos_; pos_ < text_.size(); ++pos_) {
            if (text_[pos_] != '\'') {
                out += text_[pos_];
            } else if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                out += '\'';
                ++pos_;
            } else {
                ++pos_;
                return true;
            }
        }
        return false;
    }
    // Takes everything left, trimmed at both ends, and moves the cursor to the end, so a numeric
    // literal is the whole rest of the text.
    std::string Rest() {
        SkipBlanks();
        std::string rest = text_.substr(pos_);
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
        pos_ = text_.size();
        return rest;
    }
    bool AtEnd() {
        SkipBlanks();
        return pos_ == text_.size();
    }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
};

std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

FilterExpression FilterExpression::Parse(const std::string& text, const std::vector<FieldDef>& fields) {
    const auto fail = [&text](const std::string& why) {
        return platform::DatabaseError("Filter '" + text + "': " + why);
    };
    Reader reader(text);
    FilterExpression expression;
    std::string name;
    if (reader.TakeWord("UPPER")) {
        if (!reader.Take("(")) throw fail("UPPER needs a field in parentheses");
        expression.upper_ = true;
        name = reader.Name();
        if (!reader.Take(")")) throw fail("UPPER needs a field in parentheses");
    } else {
        name = reader.Name();
    }
    if (name.empty()) throw fail("no field named");
    // fields.size() marks "not found". When names repeat, the last matching field wins.
    expression.field_ = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (platform::SameText(fields[i].name, name)) expression.field_ = i;
    if (expression.field_ == fields.size()) throw fail("Field '" + name + "' not found");

    // Two-character operators are tried first; otherwise "a<=1" would take '<' and leave "=1" as
    // the literal.
    if (reader.Take("<>")) expression.operator_ = Operator::NotEqual;
    else if (reader.Take("<=")) expression.operator_ = Operator::LessOrEqual;
    else if (reader.Take(">=")) expression.operator_ = Operator::GreaterOrEqual;
    else if (reader.Take("<")) expression.operator_ = Operator::Less;
    else if (reader.Take(">")) expression.operator_ = Operator::Greater;
    else if (reader.Take("=")) expression.operator_ = Operator::Equal;
    else throw fail("no comparison");

    if (reader.Quoted(expression.literal_)) {
        expression.textLiteral_ = true;
        if (!reader.AtEnd()) throw fail("text after the literal");
    } else {
        expression.literal_ = reader.Rest();
        try {
            // Parsed here only to reject a bad number early. Matches parses the literal again on
            // each call.
            Decimal::Parse(expression.literal_);
        } catch (const platform::ConvertError&) {
            throw fail("'" + expression.literal_ + "' is neither a quoted text nor a number");
        }
    }
    return expression;
}

bool FilterExpression::Matches(const std::vector<Value>& row) const {
    const Value& value = row.at(field_);
    if (value.IsNull()) return false;
    int order = 0;
    if (textLiteral_ || upper_) {
        // UPPER changes only the field's text. The literal is compared as written, so it must
        // itself be upper case to match.
        const std::string text = upper_ ? AsciiUpper(value.AsString()) : value.AsString();
        order = text.compare(literal_);
    } else {
        const Decimal left = value.AsDecimal();
        const Decimal right = Decimal::Parse(literal_);
        // Both sides are brought to the larger scale: field 1.5 against literal 2 gives 15 and 20
        // at scale 1, so order is -1.
        const int scale = std::max(left.scale, right.scale);
        const std::int64_t a = left.Rescaled(scale).units, b = right.Rescaled(scale).units;
        order = a < b ? -1 : (a > b ? 1 : 0);
    }
    switch (operator_) {
    case Operator::Equal: return order == 0;
    case Operator::NotEqual: return order != 0;
    case Operator::Less: return order < 0;
    case Operator::Greater: return order > 0;
    case Operator::LessOrEqual: return order <= 0;
    case Operator::GreaterOrEqual: return order >= 0;
    }
    return false;
}

}  // namespace db
