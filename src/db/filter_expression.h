#pragma once
// A client-side filter: one comparison of a field with a literal, as the modules write
// them: "naziv='Gotovina'", "UPPER(naziv)='BENEFIT'", "VODI_SE_LAGER = 0". The field is
// named without regard to case; UPPER() compares its text in upper case (ASCII letters);
// a quoted literal ('' stands for one quote) compares as text, case included, a numeric
// literal numerically. The operators are =, <>, <, >, <= and >=. A NULL field matches
// no comparison.
#include <cstddef>
#include <string>
#include <vector>

#include "db/field_type.h"
#include "db/value.h"

namespace db {

class FilterExpression {
public:
    // Throws platform::DatabaseError naming the text when it is no such comparison or
    // names a field that the list lacks.
    static FilterExpression Parse(const std::string& text, const std::vector<FieldDef>& fields);

    bool Matches(const std::vector<Value>& row) const;

private:
    enum class Operator { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };

    std::size_t field_ = 0;
    bool upper_ = false;
    Operator operator_ = Operator::Equal;
    bool textLiteral_ = false;
    std::string literal_;  // the text, or the number as written
};

}  // namespace db
