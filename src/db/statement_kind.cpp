#include "db/statement_kind.h"

#include <array>

#include "platform/text.h"

namespace db {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsWordPart(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$'; }

// Where the text goes on after the comment or whitespace at pos; npos when a comment
// leaves its end in doubt.
std::size_t SkipGap(std::string_view sql, std::size_t pos) {
    if (IsSpace(sql[pos])) return pos + 1;
    if (sql.substr(pos, 2) == "--") {
        const std::size_t end = sql.find('\n', pos);
        const std::string_view comment = sql.substr(pos, end == std::string_view::npos ? sql.npos : end - pos);
        // "\r\n" ends the line for everyone; a carriage return on its own may end it for the server.
        const std::size_t cr = comment.find('\r');
        if (cr != std::string_view::npos && cr + 1 != comment.size()) return std::string_view::npos;
        return end == std::string_view::npos ? sql.size() : end + 1;
    }
    if (sql.substr(pos, 2) == "/*") {
        const std::size_t end = sql.find("*/", pos + 2);
        return end == std::string_view::npos ? std::string_view::npos : end + 2;
    }
    return pos;
}

// The word at or after pos, past whitespace and comments, with pos moved past it; empty
// when anything else comes first or a comment leaves its end in doubt.
std::string_view NextWord(std::string_view sql, std::size_t& pos) {
    while (pos < sql.size()) {
        const std::size_t next = SkipGap(sql, pos);
        if (next == std::string_view::npos) return {};
        if (next == pos) break;
        pos = next;
    }
    if (pos == sql.size() || !IsLetter(sql[pos])) return {};
    const std::size_t start = pos;
    while (pos < sql.size() && IsWordPart(sql[pos])) ++pos;
    return sql.substr(start, pos - start);
}

}  // namespace

std::string_view FirstWord(std::string_view sql) {
    std::size_t pos = 0;
    return NextWord(sql, pos);
}

bool MayRunUnprepared(std::string_view sql) {
    static constexpr std::array<std::string_view, 8> kKinds = {"INSERT", "UPDATE", "DELETE", "MERGE",
                                                               "CREATE", "ALTER",  "DROP",   "RECREATE"};
    std::size_t pos = 0;
    const std::string_view word = NextWord(sql, pos);
    // EXECUTE BLOCK may return rows, which only a prepared statement has room for.
    if (platform::SameText(word, "EXECUTE")) return platform::SameText(NextWord(sql, pos), "PROCEDURE");
    // Creating a database is the client's work, not a statement: run as one it does
    // nothing, where the prepared way refuses it.
    if (platform::SameText(word, "CREATE")) {
        const std::string_view what = NextWord(sql, pos);
        return !what.empty() && !platform::SameText(what, "DATABASE") && !platform::SameText(what, "SCHEMA");
    }
    for (const std::string_view kind : kKinds)
        if (platform::SameText(word, kind)) return true;
    return false;
}

}  // namespace db
