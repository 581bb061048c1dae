#pragma once
// Cuts a script into its statements. SQL statements end with the current terminator,
// ";" until a "SET TERM <new> <old>" changes it (that command is taken here and not
// handed on); quoted texts and comments never end a statement. A block, "execute
// ibeblock ... begin ... end", ends with the "end" that closes its first "begin",
// whether or not a terminator follows.
#include <optional>
#include <string>
#include <string_view>

namespace ibescript {

struct ScriptStatement {
    enum class Kind { Sql, Block };
    Kind kind = Kind::Sql;
    std::string text;  // without its terminator, trimmed
};

class ScriptReader {
public:
    explicit ScriptReader(std::string script) : script_(std::move(script)) {}

    // The next statement, or nothing at the end of the script. Throws ScriptError for
    // a text, name, comment or block that is never closed.
    std::optional<ScriptStatement> Next();

private:
    std::size_t EndOfSql(std::size_t from) const;  // position of the terminator or the end
    std::size_t EndOfBlock(std::size_t from) const;
    bool StartsWithWords(std::size_t at, std::string_view first, std::string_view second) const;

    std::string script_;
    std::size_t at_ = 0;
    std::string terminator_ = ";";
};

}  // namespace ibescript
