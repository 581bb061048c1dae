#pragma once
// The statements of the system name their parameters (":BROJ_RACUNA"); Firebird takes
// positional ones ("?"). This turns the first into the second, leaving alone whatever
// stands inside '...' literals, "..." identifiers, -- line comments and /* */ comments.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace db {

struct ParsedSql {
    std::string text;                 // the statement with "?" for each parameter
    std::vector<std::string> names;   // distinct names, as first written, in order of appearance
    std::vector<std::size_t> slots;   // for each "?", the index of its name in names
};

// A name starts with a letter or "_" and goes on with letters, digits, "_" and "$".
// Names are compared without regard to case: ":id" and ":ID" are one parameter.
ParsedSql TranslateParams(std::string_view sql);

}  // namespace db
