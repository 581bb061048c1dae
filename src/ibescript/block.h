#pragma once
// The block language of the library, as far as its callers use it:
//
//   execute ibeblock as begin <statement>... end
//   statement:  name = expression;  |  call;  |  if (condition) then statement
//               |  exception name [expression];  |  begin <statement>... end [;]
//   expression: 'text'  |  number  |  null  |  name  |  function(expression, ...)
//   condition:  not condition  |  (condition)  |  expression is [not] null
//               |  expression (= | <> | !=) expression  |  expression
//
// Words compare without regard to case; a variable that was never given a value is
// null. A ";" before "end" may be left out.
#include <string>
#include <vector>

namespace ibescript {

struct Expression {
    enum class Kind { Null, Text, Number, Variable, Call };
    Kind kind = Kind::Null;
    std::string text;  // the literal, the variable's or the function's name
    std::vector<Expression> arguments;
};

struct Condition {
    enum class Kind { Value, Not, IsNull, IsNotNull, Equal, NotEqual };
    Kind kind = Kind::Value;
    std::vector<Expression> operands;  // one, or two for a comparison
    std::vector<Condition> inner;      // the negated condition
};

struct BlockStatement {
    enum class Kind { Assign, Call, If, Raise, Compound };
    Kind kind = Kind::Call;
    std::string name;      // assigned variable, or the raised exception
    Expression value;      // assigned value, the call, or the exception's message
    bool hasValue = false; // an exception raised with a message
    Condition condition;
    std::vector<BlockStatement> body;  // the statement of an if, or a compound's
};

struct Block {
    std::vector<BlockStatement> statements;
};

// Throws ScriptError naming what was expected where.
Block ParseBlock(std::string_view text);

}  // namespace ibescript
