/*
 * Keeps parameters in creation order and finds them by a linear, case-insensitive name search.
 * IndexOf returns the first match or the count, and Find, ByName and Set each turn that into their
 * own result.
 */
#include "db/params.h"

#include "platform/exception.h"
#include "platform/text.h"

namespace db {

void Param::SetValue(Value value) {
    value_ = std::move(value);
    // A parameter counts as assigned even when the value is NULL, so Clear counts as giving a
    // value.
    assigned_ = true;
}

Params::Params(const std::vector<std::string>& names) {
    items_.reserve(names.size());
    for (const auto& name : names) items_.emplace_back(name);
}

std::size_t Params::IndexOf(std::string_view name) const {
    std::size_t i = 0;
    while (i < items_.size() && !platform::SameText(items_[i].Name(), name)) ++i;
    return i;
}

const Param* Params::Find(std::string_view name) const {
    const std::size_t i = IndexOf(name);
    return i < items_.size() ? &items_[i] : nullptr;
}

Param& Params::ByName(std::string_view name) {
    const std::size_t i = IndexOf(name);
    if (i == items_.size()) throw platform::DatabaseError("Parameter '" + std::string(name) + "' not found");
    return items_[i];
}

Param& Params::Set(std::string_view name, Value value) {
    const std::size_t i = IndexOf(name);
    // A missing name is appended with its spelling as given.
    Param& param = i < items_.size() ? items_[i] : items_.emplace_back(std::string(name));
    param.SetValue(std::move(value));
    return param;
}

}  // namespace db
