/*
 * Parses block text with recursive descent into the Block tree, using one token of lookahead from
 * Peek. Parse checks the fixed header words, collects statements up to END, allows one trailing
 * ";" and then requires the end of text. Statement, CallOf, ParseExpression and ParseCondition
 * each consume only their own tokens. Any mismatch goes through Fail, which throws ScriptError
 * naming what was expected, what was found and where, so no partial Block is ever returned.
 */
#include "ibescript/block.h"
#include "ibescript/lexer.h"
#include "ibescript/script_error.h"

namespace ibescript {
namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : lexer_(text) {}

    Block Parse() {
        ExpectWord("execute");
        ExpectWord("ibeblock");
        ExpectWord("as");
        ExpectWord("begin");
        Block block;
        block.statements = StatementsUntilEnd();
        // The block's own END may be followed by a single ";", as in "... end;".
        if (lexer_.Peek().IsSymbol(";")) lexer_.Next();
        const Token rest = lexer_.Next();
        // Anything after that, such as a second block, is rejected.
        if (rest.kind != Token::Kind::End) Fail("end of block", rest);
        return block;
    }

private:
    [[noreturn]] void Fail(const std::string& expected, const Token& found) {
        // The End token gets a fixed description; any other token is shown as its quoted text.
        const std::string what = found.kind == Token::Kind::End ? std::string("end of text") : "\"" + found.text + "\"";
        throw ScriptError("Block: expected " + expected + " but found " + what + " at " + std::to_string(found.begin));
    }

    void ExpectWord(std::string_view word) {
        const Token token = lexer_.Next();
        if (!token.IsWord(word)) Fail(std::string(word), token);
    }

    void ExpectSymbol(std::string_view symbol) {
        const Token token = lexer_.Next();
        if (!token.IsSymbol(symbol)) Fail("\"" + std::string(symbol) + "\"", token);
    }

    // Statements up to and including the END of the current BEGIN.
    std::vector<BlockStatement> StatementsUntilEnd() {
        std::vector<BlockStatement> statements;
        while (!lexer_.Peek().IsWord("end")) statements.push_back(Statement());
        // Consumes the END itself, so the caller sees the token after it.
        lexer_.Next();
        return statements;
    }

    // A ";" ends a statement; before END it may be missing.
    void EndOfStatement() {
        if (lexer_.Peek().IsSymbol(";")) {
            lexer_.Next();
        } else if (!lexer_.Peek().IsWord("end")) {
            Fail("\";\"", lexer_.Peek());
        }
    }

    BlockStatement Statement() {
        BlockStatement statement;
        const Token first = lexer_.Next();
        if (first.IsWord("if")) {
            statement.kind = BlockStatement::Kind::If;
            ExpectSymbol("(");
            statement.condition = ParseCondition();
            ExpectSymbol(")");
            ExpectWord("then");
            // An if controls exactly one statement; several need a BEGIN...END compound, and there
            // is no else.
            statement.body.push_back(Statement());
            return statement;
        }
        if (first.IsWord("begin")) {
            statement.kind = BlockStatement::Kind::Compound;
            statement.body = StatementsUntilEnd();
            // A compound takes its optional ";" here instead of through EndOfStatement.
            if (lexer_.Peek().IsSymbol(";")) lexer_.Next();
            return statement;
        }
        if (first.IsWord("exception")) {
            statement.kind = BlockStatement::Kind::Raise;
            const Token name = lexer_.Next();
            if (name.kind != Token::Kind::Word) Fail("exception name", name);
            statement.name = name.text;
            // "exception e;" leaves hasValue false, while "exception e 'x';" parses 'x' as the
            // message.
            if (!lexer_.Peek().IsSymbol(";") && !lexer_.Peek().IsWord("end")) {
                statement.value = ParseExpression();
                statement.hasValue = true;
            }
            EndOfStatement();
            return statement;
        }
        if (first.kind != Token::Kind::Word) Fail("statement", first);
        // The token after the name decides the form: "=" makes an assignment and "(" makes a call.
        if (lexer_.Peek().IsSymbol("=")) {
            lexer_.Next();
            statement.kind = BlockStatement::Kind::Assign;
            statement.name = first.text;
            statement.value = ParseExpression();
        } else if (lexer_.Peek().IsSymbol("(")) {
            statement.kind = BlockStatement::Kind::Call;
            statement.value = CallOf(first.text);
        } else {
            Fail("\"=\" or \"(\"", lexer_.Peek());
        }
        EndOfStatement();
        return statement;
    }

    Expression CallOf(const std::string& name) {
        Expression call;
        call.kind = Expression::Kind::Call;
        call.text = name;
        ExpectSymbol("(");
        // "f()" gives a call with no arguments.
        if (lexer_.Peek().IsSymbol(")")) {
            lexer_.Next();
            return call;
        }
        // Arguments are separated by commas; "f(a,)" fails because ParseExpression finds ")" where
        // a value is expected.
        for (;;) {
            call.arguments.push_back(ParseExpression());
            const Token next = lexer_.Next();
            if (next.IsSymbol(")")) return call;
            if (!next.IsSymbol(",")) Fail("\",\" or \")\"", next);
        }
    }

    Expression ParseExpression() {
        const Token token = lexer_.Next();
        Expression expression;
        switch (token.kind) {
            case Token::Kind::String:
                expression.kind = Expression::Kind::Text;
                expression.text = token.text;
                return expression;
            case Token::Kind::Number:
                expression.kind = Expression::Kind::Number;
                expression.text = token.text;
                return expression;
            case Token::Kind::Word:
                // null keeps the default Kind::Null with empty text. A word followed by "(" is a
                // call, so variables and function names share the same word syntax.
                if (token.IsWord("null")) return expression;
                if (lexer_.Peek().IsSymbol("(")) return CallOf(token.text);
                expression.kind = Expression::Kind::Variable;
                expression.text = token.text;
                return expression;
            // Symbols and the End token land here, and Fail throws, so no value is returned.
            default:
                Fail("value", token);
        }
    }

    Condition ParseCondition() {
        Condition condition;
        // not applies to a whole condition, recursively: "not a is null" parses as Not(IsNull(a)).
        if (lexer_.Peek().IsWord("not")) {
            lexer_.Next();
            condition.kind = Condition::Kind::Not;
            condition.inner.push_back(ParseCondition());
            return condition;
        }
        // A parenthesised condition needs its own closing ")", separate from the one that ends the
        // if.
        if (lexer_.Peek().IsSymbol("(")) {
            lexer_.Next();
            condition = ParseCondition();
            ExpectSymbol(")");
            return condition;
        }
        condition.operands.push_back(ParseExpression());
        const Token next = lexer_.Peek();
        if (next.IsWord("is")) {
            lexer_.Next();
            condition.kind = Condition::Kind::IsNull;
            if (lexer_.Peek().IsWord("not")) {
                lexer_.Next();
                condition.kind = Condition::Kind::IsNotNull;
            }
            ExpectWord("null");
        } else if (next.IsSymbol("=") || next.IsSymbol("<>") || next.IsSymbol("!=")) {
            lexer_.Next();
            // "<>" and "!=" both become NotEqual.
            condition.kind = next.IsSymbol("=") ? Condition::Kind::Equal : Condition::Kind::NotEqual;
            condition.operands.push_back(ParseExpression());
        }
        // With no operator, the condition stays Kind::Value with one operand, as in "if (flag)
        // then".
        return condition;
    }

    Lexer lexer_;
};

}  // namespace

// Each call uses a fresh Parser, so the lexer's position lasts only for this parse.
Block ParseBlock(std::string_view text) { return Parser(text).Parse(); }

}  // namespace ibescript
