#pragma once

#include "core_db/sql/SqlValue.h"
#include "core_domain/Errors.h"

#include <memory>

namespace zp {

// One result row; the column names are shared by all rows of a result.
class Row {
public:
    Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<SqlValue> values)
        : names_(std::move(names)), values_(std::move(values)) {}

    std::size_t size() const { return values_.size(); }
    const std::string& name(std::size_t i) const { return (*names_)[i]; }
    const SqlValue& at(std::size_t i) const { return values_.at(i); }

    // nullptr when the result has no column of that name.
    const SqlValue* find(std::string_view name) const;
    const SqlValue& at(std::string_view name) const;

    std::string text(std::string_view name) const { return toText(at(name), name); }
    std::int64_t integer(std::string_view name) const { return toInteger(at(name), name); }
    double real(std::string_view name) const { return toReal(at(name), name); }
    bool isNull(std::string_view name) const { return zp::isNull(at(name)); }
    std::optional<std::string> optionalText(std::string_view name) const;
    std::optional<std::int64_t> optionalInteger(std::string_view name) const;

private:
    std::shared_ptr<const std::vector<std::string>> names_;
    std::vector<SqlValue> values_;
};

} // namespace zp
