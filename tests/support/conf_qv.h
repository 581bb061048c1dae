#pragma once
// confQV.json as a test writes it: sections in the order first set, each with its keys
// in the order first set. Values are texts unless given as a JSON literal.
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class ConfQV {
public:
    ConfQV& Set(const std::string& section, const std::string& key, const std::string& text);
    // The value as written, e.g. 5, null or an unfinished "abc.
    ConfQV& SetJson(const std::string& section, const std::string& key, const std::string& literal);
    // The key goes; a section without keys stays as an empty object.
    ConfQV& Remove(const std::string& section, const std::string& key);
    ConfQV& RemoveSection(const std::string& section);

    std::string Text() const;

private:
    using Keys = std::vector<std::pair<std::string, std::string>>;  // key, JSON literal
    Keys& Section(const std::string& section);

    std::vector<std::pair<std::string, Keys>> sections_;
};

// A JSON string literal of the text, its bytes otherwise as they are.
std::string JsonText(const std::string& text);

}  // namespace test_support
