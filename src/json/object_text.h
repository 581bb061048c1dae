#pragma once
// An object written member by member: each value becomes text as it is added, so that a
// large request holds its text and not the tree of all its members. The text is the
// one Write() gives for an Object with the same members in the same order.
#include <string>

#include "json/value.h"

namespace json {

class ObjectText {
public:
    // Appends a member after the existing ones, even when the name already occurs.
    void Add(const std::string& name, const Value& value);
    // The object's text; the builder starts again empty.
    std::string Take();

private:
    std::string text_ = "{";
};

}  // namespace json
