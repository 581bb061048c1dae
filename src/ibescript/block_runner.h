#pragma once
// Runs a parsed block: variables, conditions, calls of the functions it is given, and
// "exception" statements, which end the block with a ScriptError whose text is the
// exception's message (its name when it has none or the message is null).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ibescript/block.h"
#include "platform/text.h"

namespace ibescript {

struct Value {
    enum class Kind { Null, Text, Number, Boolean };
    Kind kind = Kind::Null;
    std::string text;
    long long number = 0;
    bool boolean = false;

    static Value Null() { return {}; }
    static Value Text(std::string text) { return {Kind::Text, std::move(text), 0, false}; }
    static Value Number(long long number) { return {Kind::Number, {}, number, false}; }
    static Value Boolean(bool boolean) { return {Kind::Boolean, {}, 0, boolean}; }

    // The value as text: null and false are empty, true "1", a number its digits.
    std::string AsText() const;
};

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const { return platform::CompareText(a, b) < 0; }
};

using BlockFunction = std::function<Value(const std::vector<Value>&)>;
using FunctionTable = std::map<std::string, BlockFunction, CaseInsensitiveLess>;

// Throws ScriptError for a raised exception, an unknown function or a value that is no
// condition; a function's own errors pass through.
void RunBlock(const Block& block, const FunctionTable& functions);

}  // namespace ibescript
