/*
 * Splits script text into statements one call at a time, keeping the read position and the current
 * terminator between calls. Next skips blanks and comments and consumes SET TERM commands by
 * switching the terminator. Otherwise it treats the statement as a block, whose end EndOfBlock
 * finds by counting BEGIN and END tokens, or as plain SQL, whose end EndOfSql finds by scanning to
 * the next terminator. Statements that come out empty, such as a lone terminator, are skipped and
 * the loop continues.
 */
#include "ibescript/script_reader.h"

#include "ibescript/lexer.h"
#include "ibescript/script_error.h"
#include "platform/text.h"

namespace ibescript {

bool ScriptReader::StartsWithWords(std::size_t at, std::string_view first, std::string_view second) const {
    Lexer lexer(script_, at);
    return lexer.Next().IsWord(first) && lexer.Next().IsWord(second);
}

std::size_t ScriptReader::EndOfSql(std::size_t from) const {
    std::size_t at = from;
    while (at < script_.size()) {
        const char c = script_[at];
        // A terminator inside quoted text or a comment is never matched, because SkipQuoted and
        // SkipBlanksAndComments jump over those whole.
        if (script_.compare(at, terminator_.size(), terminator_) == 0) return at;
        if (c == '\'' || c == '"') {
            at = SkipQuoted(script_, at);
        } else if (script_.compare(at, 2, "--") == 0 || script_.compare(at, 2, "/*") == 0) {
            at = SkipBlanksAndComments(script_, at);
        } else {
            ++at;
        }
    }
    return script_.size();
}

std::size_t ScriptReader::EndOfBlock(std::size_t from) const {
    Lexer lexer(script_, from);
    int depth = 0;
    // Depth counts nested BEGINs. An END before the first BEGIN is ignored, and the END that
    // brings the depth back to zero closes the block; its end position is returned.
    for (Token token = lexer.Next(); token.kind != Token::Kind::End; token = lexer.Next()) {
        if (token.IsWord("begin")) {
            ++depth;
        } else if (token.IsWord("end") && depth > 0 && --depth == 0) {
            return token.end;
        }
    }
    throw ScriptError("Block without its closing END");
}

std::optional<ScriptStatement> ScriptReader::Next() {
    for (;;) {
        at_ = SkipBlanksAndComments(script_, at_);
        if (at_ >= script_.size()) return std::nullopt;
        if (StartsWithWords(at_, "set", "term")) {
            const std::size_t end = EndOfSql(at_);
            Lexer lexer(script_, at_);
            lexer.Next();
            const Token term = lexer.Next();
            // What follows TERM up to the old terminator is the new one.
            const std::string next = platform::Trim(std::string_view(script_).substr(term.end, end - term.end));
            if (next.empty()) throw ScriptError("SET TERM without a terminator");
            at_ = end + terminator_.size();
            terminator_ = next;
            continue;
        }
        ScriptStatement statement;
        std::size_t end = 0;
        if (StartsWithWords(at_, "execute", "ibeblock")) {
            statement.kind = ScriptStatement::Kind::Block;
            end = EndOfBlock(at_);
            statement.text = script_.substr(at_, end - at_);
            // A terminator, or a plain ";", that follows the block is consumed with it. Otherwise
            // the next statement starts right after the END.
            const std::size_t after = SkipBlanksAndComments(script_, end);
            if (script_.compare(after, terminator_.size(), terminator_) == 0) {
                end = after + terminator_.size();
            } else if (script_.compare(after, 1, ";") == 0) {
                end = after + 1;
            }
        } else {
            const std::size_t stop = EndOfSql(at_);
            statement.text = platform::Trim(std::string_view(script_).substr(at_, stop - at_));
            // At the end of the script there is no terminator to step past, so the position stays
            // at the end.
            end = stop < script_.size() ? stop + terminator_.size() : stop;
        }
        at_ = end;
        if (!statement.text.empty()) return statement;
    }
}

}  // namespace ibescript
