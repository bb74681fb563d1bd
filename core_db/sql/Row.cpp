/*
 * Looks up a row's values by column name; the optional getters go through at, so a missing column
 * throws while NULL gives nullopt.
 */
#include "core_db/sql/Row.h"

#include "core_domain/Errors.h"

namespace zp {

const SqlValue* Row::find(std::string_view name) const {
    // Names and values pair up by position, so names_ must not be shorter. Of duplicate names the
    // first wins.
    for (std::size_t i = 0; i < values_.size(); ++i)
        if ((*names_)[i] == name) return &values_[i];
    return nullptr;
}

const SqlValue& Row::at(std::string_view name) const {
    if (auto v = find(name)) return *v;
    throw ZenPlotException("result has no column " + std::string(name));
}

std::optional<std::string> Row::optionalText(std::string_view name) const {
    const auto& v = at(name);
    if (zp::isNull(v)) return std::nullopt;
    return toText(v, name);
}

std::optional<std::int64_t> Row::optionalInteger(std::string_view name) const {
    const auto& v = at(name);
    if (zp::isNull(v)) return std::nullopt;
    return toInteger(v, name);
}

} // namespace zp
