/*
 * Builds confQV.json text from sections kept in insertion order, each holding a list of keys with
 * ready-made JSON literals. Set turns a text into a literal with JsonText and hands it to SetJson.
 * SetJson and Remove find or create their section through Section, and Text joins everything into
 * one JSON object.
 */
#include "support/conf_qv.h"

#include <algorithm>

namespace test_support {

std::string JsonText(const std::string& text) {
    std::string literal = "\"";
    for (const char c : text) {
        // Only quotes and backslashes are escaped: a"b becomes "a\"b", and control characters pass
        // through unchanged.
        if (c == '"' || c == '\\') literal += '\\';
        literal += c;
    }
    return literal + "\"";
}

ConfQV::Keys& ConfQV::Section(const std::string& section) {
    for (auto& [name, keys] : sections_)
        if (name == section) return keys;
    // A missing section is appended, so even Remove on an unknown section leaves an empty object
    // for it in the output.
    return sections_.emplace_back(section, Keys{}).second;
}

ConfQV& ConfQV::Set(const std::string& section, const std::string& key, const std::string& text) {
    return SetJson(section, key, JsonText(text));
}

ConfQV& ConfQV::SetJson(const std::string& section, const std::string& key, const std::string& literal) {
    Keys& keys = Section(section);
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
    // An existing key keeps its place; only its literal changes.
    if (found != keys.end()) found->second = literal;
    else keys.emplace_back(key, literal);
    return *this;
}

ConfQV& ConfQV::Remove(const std::string& section, const std::string& key) {
    Keys& keys = Section(section);
    std::erase_if(keys, [&](const auto& k) { return k.first == key; });
    return *this;
}

ConfQV& ConfQV::RemoveSection(const std::string& section) {
    std::erase_if(sections_, [&](const auto& s) { return s.first == section; });
    return *this;
}

std::string ConfQV::Text() const {
    std::string text = "{";
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        text += (s ? ", " : "") + JsonText(sections_[s].first) + ": {";
        const Keys& keys = sections_[s].second;
        for (std::size_t k = 0; k < keys.size(); ++k)
            text += (k ? ", " : "") + JsonText(keys[k].first) + ": " + keys[k].second;
        text += "}";
    }
    return text + "}";
}

}  // namespace test_support
