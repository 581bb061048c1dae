#pragma once
// The words, quoted texts, numbers and symbols of a script, with "--" and "/* */"
// comments skipped. Single-quoted texts are string literals (a quote inside doubled);
// double-quoted texts are names.
#include <cstddef>
#include <string>
#include <string_view>

namespace ibescript {

struct Token {
    enum class Kind { Word, String, Name, Number, Symbol, End };
    Kind kind = Kind::End;
    std::string text;  // literals and names without their quotes, doubled quotes undone
    std::size_t begin = 0;
    std::size_t end = 0;

    bool Is(Kind k, std::string_view value) const;  // words compare without regard to case
    bool IsWord(std::string_view word) const { return Is(Kind::Word, word); }
    bool IsSymbol(std::string_view symbol) const { return Is(Kind::Symbol, symbol); }
};

// The position after blanks and comments from at. Throws ScriptError for a comment
// that is never closed.
std::size_t SkipBlanksAndComments(std::string_view text, std::size_t at);
// At a quote character: the position after its closing quote. Throws ScriptError when
// there is none.
std::size_t SkipQuoted(std::string_view text, std::size_t at);

class Lexer {
public:
    explicit Lexer(std::string_view text, std::size_t at = 0) : text_(text), at_(at) {}
    Token Next();
    Token Peek();

private:
    std::string_view text_;
    std::size_t at_;
};

}  // namespace ibescript
