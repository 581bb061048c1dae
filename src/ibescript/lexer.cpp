/*
 * Splits script text into tokens on demand. Next skips blanks and comments, then reads one quoted
 * text, digit run, word or symbol and moves past it. Peek does the same but restores the position
 * afterwards. Token begin and end are offsets into the text, so callers can cut a statement's
 * source back out. Past the end, Next returns an End token whose begin equals its end.
 */
#include "ibescript/lexer.h"

#include <cctype>

#include "ibescript/script_error.h"
#include "platform/text.h"

namespace ibescript {
namespace {

bool IsWordCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 128 up count as word characters, so ANSI letters beyond ASCII stay inside words.
    return std::isalnum(u) != 0 || c == '_' || c == '$' || u >= 128;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool Token::Is(Kind k, std::string_view value) const {
    if (kind != k) return false;
    return k == Kind::Word ? platform::SameText(text, value) : text == value;
}

std::size_t SkipBlanksAndComments(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        // Every control byte counts as blank, not just space, tab and newline.
        if (static_cast<unsigned char>(text[at]) <= ' ') {
            ++at;
        } else if (text.compare(at, 2, "--") == 0) {
            const std::size_t end = text.find('\n', at);
            // A line comment without a newline runs to the end of the text.
            at = end == std::string_view::npos ? text.size() : end + 1;
        } else if (text.compare(at, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", at + 2);
            if (end == std::string_view::npos) throw ScriptError("Unterminated comment");
            at = end + 2;
        } else {
            break;
        }
    }
    return at;
}

std::size_t SkipQuoted(std::string_view text, std::size_t at) {
    const char quote = text[at];
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] != quote) continue;
        // A doubled quote is part of the text, not its end: in 'it''s' the scan passes both quotes
        // and stops after the last one.
        if (i + 1 < text.size() && text[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    throw ScriptError(std::string("Unterminated ") + (quote == '\'' ? "string" : "name"));
}

Token Lexer::Peek() {
    const std::size_t saved = at_;
    Token token = Next();
    at_ = saved;
    return token;
}

Token Lexer::Next() {
    at_ = SkipBlanksAndComments(text_, at_);
    Token token;
    token.begin = at_;
    if (at_ >= text_.size()) {
        token.end = at_;
        return token;
    }
    const char c = text_[at_];
    if (c == '\'' || c == '"') {
        const std::size_t end = SkipQuoted(text_, at_);
        token.kind = c == '\'' ? Token::Kind::String : Token::Kind::Name;
        // Copies the text between the quotes, keeping one of each doubled pair, so 'it''s' gives
        // it's.
        for (std::size_t i = at_ + 1; i + 1 < end; ++i) {
            token.text += text_[i];
            if (text_[i] == c) ++i;  // the second of a doubled quote
        }
        at_ = end;
    } else if (IsDigit(c)) {
        // Numbers are digits only: '1.5' lexes as 1, '.', 5, and '12abc' as the number 12 followed
        // by the word abc.
        std::size_t end = at_;
        while (end < text_.size() && IsDigit(text_[end])) ++end;
        token.kind = Token::Kind::Number;
        token.text = std::string(text_.substr(at_, end - at_));
        at_ = end;
    } else if (IsWordCharacter(c)) {
        std::size_t end = at_;
        while (end < text_.size() && IsWordCharacter(text_[end])) ++end;
        token.kind = Token::Kind::Word;
        token.text = std::string(text_.substr(at_, end - at_));
        at_ = end;
    } else {
        static constexpr std::string_view kPairs[] = {"<>", "!=", "<=", ">=", "||"};
        token.kind = Token::Kind::Symbol;
        token.text = std::string(1, c);
        // At most one pair can match at a position; otherwise a character such as '<' stays a
        // one-character symbol.
        for (const std::string_view pair : kPairs) {
            if (text_.compare(at_, 2, pair) == 0) token.text = std::string(pair);
        }
        at_ += token.text.size();
    }
    token.end = at_;
    return token;
}

}  // namespace ibescript
