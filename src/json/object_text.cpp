/*
 * Builds one object's text member by member; text_ always holds an open brace plus the members so
 * far.
 */
#include "json/object_text.h"

#include <utility>

#include "json/writer.h"

namespace json {

void ObjectText::Add(const std::string& name, const Value& value) {
    // Only "{" means no member yet, so a size above one calls for a comma.
    if (text_.size() > 1) text_ += ',';
    text_ += Write(Value(name));
    text_ += ':';
    text_ += Write(value);
}

std::string ObjectText::Take() {
    text_ += '}';
    std::string text = std::move(text_);
    // Resets for reuse after the text is moved out.
    text_ = "{";
    return text;
}

}  // namespace json
