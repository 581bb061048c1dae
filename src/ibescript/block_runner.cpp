/*
 * Interprets a parsed block by walking its statements in order, with a fresh Runner for each
 * RunBlock call, so variables start empty every time and are dropped afterwards. Run dispatches
 * statements, Evaluate turns expressions into Values, and Holds turns conditions into true or
 * false. Each of them recurses into the others for nested bodies, arguments and operands.
 * Functions are looked up by name in the caller's table, which the Runner only references, so the
 * table must outlive it. Variable and function names both match without regard to case.
 */
#include "ibescript/block_runner.h"

#include "ibescript/script_error.h"

namespace ibescript {
namespace {

class Runner {
public:
    explicit Runner(const FunctionTable& functions) : functions_(functions) {}

    void Run(const std::vector<BlockStatement>& statements) {
        for (const BlockStatement& statement : statements) Run(statement);
    }

private:
    void Run(const BlockStatement& statement) {
        switch (statement.kind) {
            case BlockStatement::Kind::Assign:
                // Assignment overwrites any earlier value; a name that was never assigned reads
                // back as null in Evaluate.
                variables_[statement.name] = Evaluate(statement.value);
                break;
            case BlockStatement::Kind::Call:
                // A call statement runs only for its effects, and the function's result is
                // dropped.
                Evaluate(statement.value);
                break;
            case BlockStatement::Kind::If:
                if (Holds(statement.condition)) Run(statement.body);
                break;
            case BlockStatement::Kind::Compound:
                Run(statement.body);
                break;
            case BlockStatement::Kind::Raise: {
                // A raise without a value, or whose value evaluates to null, throws the
                // statement's name; any other value is thrown as its text, so a number 42 raises
                // "42".
                const Value message = statement.hasValue ? Evaluate(statement.value) : Value::Null();
                throw ScriptError(message.kind == Value::Kind::Null ? statement.name : message.AsText());
            }
        }
    }

    Value Evaluate(const Expression& expression) {
        switch (expression.kind) {
            case Expression::Kind::Null:
                return Value::Null();
            case Expression::Kind::Text:
                return Value::Text(expression.text);
            case Expression::Kind::Number:
                try {
                    // The lexer hands numbers over as runs of digits. A run too large for long
                    // long makes stoll throw out_of_range, which is reported as a ScriptError
                    // instead.
                    return Value::Number(std::stoll(expression.text));
                } catch (const std::exception&) {
                    throw ScriptError("Number out of range: " + expression.text);
                }
            case Expression::Kind::Variable: {
                const auto found = variables_.find(expression.text);
                return found == variables_.end() ? Value::Null() : found->second;
            }
            case Expression::Kind::Call: {
                const auto function = functions_.find(expression.text);
                // The function is looked up before its arguments are evaluated, so an unknown name
                // fails without running any argument calls. The arguments then run left to right.
                if (function == functions_.end()) throw ScriptError("Unknown function " + expression.text);
                std::vector<Value> arguments;
                for (const Expression& argument : expression.arguments) arguments.push_back(Evaluate(argument));
                return function->second(arguments);
            }
        }
        // Reached only for an expression kind that the switch does not list.
        return Value::Null();
    }

    // Comparisons with null hold neither way, as in SQL.
    static bool Same(const Value& a, const Value& b) {
        // Two numbers compare by value and every other pair compares as text: the number 5 equals
        // the text '5' but not '05', and true equals '1'.
        if (a.kind == Value::Kind::Number && b.kind == Value::Kind::Number) return a.number == b.number;
        return a.AsText() == b.AsText();
    }

    bool Holds(const Condition& condition) {
        switch (condition.kind) {
            case Condition::Kind::Not:
                // Not needs at least one inner condition, and only the first is used.
                return !Holds(condition.inner.front());
            case Condition::Kind::IsNull:
                return Evaluate(condition.operands[0]).kind == Value::Kind::Null;
            case Condition::Kind::IsNotNull:
                return Evaluate(condition.operands[0]).kind != Value::Kind::Null;
            case Condition::Kind::Equal:
            case Condition::Kind::NotEqual: {
                const Value a = Evaluate(condition.operands[0]);
                const Value b = Evaluate(condition.operands[1]);
                // Null on either side makes Equal and NotEqual both false, so testing for null
                // needs IsNull or IsNotNull.
                if (a.kind == Value::Kind::Null || b.kind == Value::Kind::Null) return false;
                return Same(a, b) == (condition.kind == Condition::Kind::Equal);
            }
            case Condition::Kind::Value: {
                const Value value = Evaluate(condition.operands[0]);
                switch (value.kind) {
                    case Value::Kind::Null: return false;
                    case Value::Kind::Boolean: return value.boolean;
                    case Value::Kind::Number: return value.number != 0;
                    case Value::Kind::Text: break;
                }
                // Text is never read as true or false; only null, booleans and numbers (nonzero
                // holds) serve as conditions.
                throw ScriptError("Not a condition: '" + value.text + "'");
            }
        }
        return false;
    }

    const FunctionTable& functions_;
    std::map<std::string, Value, CaseInsensitiveLess> variables_;
};

}  // namespace

// Booleans render as "1" or empty, so in Same true matches the text "1" and false matches an empty
// text.
std::string Value::AsText() const {
    switch (kind) {
        case Kind::Null: return {};
        case Kind::Text: return text;
        case Kind::Number: return std::to_string(number);
        case Kind::Boolean: return boolean ? "1" : "";
    }
    return {};
}

void RunBlock(const Block& block, const FunctionTable& functions) { Runner(functions).Run(block.statements); }

}  // namespace ibescript
