/*
 * Scans the statement once, copying quoted runs and comments unchanged and replacing each ":name"
 * with "?". Each distinct name, case ignored, gets one entry in names, and every occurrence
 * appends that entry's index to slots: ":a, :b, :A" gives names {a, b} and slots {0, 1, 0}.
 */
#include "db/sql_params.h"

#include "platform/text.h"

namespace db {
namespace {

bool NameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool NamePart(char c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '$'; }

// Index just past a quoted run that starts at i; a doubled quote stays inside it.
std::size_t SkipQuoted(std::string_view sql, std::size_t i) {
    const char quote = sql[i++];
    while (i < sql.size()) {
        if (sql[i] == quote) {
            // 'it''s' is one run: the doubled quote is stepped over and scanning goes on.
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unclosed quote runs to the end of the text.
    return i;
}

}  // namespace

ParsedSql TranslateParams(std::string_view sql) {
    ParsedSql parsed;
    parsed.text.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        std::size_t next = i + 1;
        if (c == '\'' || c == '"') {
            next = SkipQuoted(sql, i);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            // The comment stops before the newline, which is copied next as ordinary text.
            next = sql.find('\n', i);
            next = next == std::string_view::npos ? sql.size() : next;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            next = sql.find("*/", i + 2);
            // An unclosed block comment takes the rest of the text.
            next = next == std::string_view::npos ? sql.size() : next + 2;
        } else if (c == ':' && i + 1 < sql.size() && NameStart(sql[i + 1])) {
            std::size_t end = i + 1;
            while (end < sql.size() && NamePart(sql[end])) ++end;
            const std::string_view name = sql.substr(i + 1, end - i - 1);
            std::size_t index = 0;
            while (index < parsed.names.size() && !platform::SameText(parsed.names[index], name)) ++index;
            if (index == parsed.names.size()) parsed.names.emplace_back(name);
            parsed.slots.push_back(index);
            parsed.text += '?';
            i = end;
            continue;
        }
        parsed.text.append(sql.substr(i, next - i));
        i = next;
    }
    return parsed;
}

}  // namespace db
