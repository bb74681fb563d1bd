#include "core_data/repositories/SyncedWrites.h"

#include <charconv>

namespace zp::synced {

bool isMetaColumn(std::string_view column) {
    return column == "created_at" || column == "updated_at" || column == "deleted_at" ||
           column == "origin_device_id" || column == "rev";
}

bool isStampColumn(std::string_view column) {
    return column == "created_at" || column == "updated_at" || column == "origin_device_id" || column == "rev";
}

nlohmann::ordered_json jsonOf(const SqlValue& v) {
    return std::visit(
        [](const auto& x) -> nlohmann::ordered_json {
            using X = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<X, std::monostate>) return nullptr;
            else return nlohmann::ordered_json(x);
        },
        v);
}

bool sameValue(const SqlValue& a, const SqlValue& b) {
    auto number = [](const SqlValue& v) -> std::optional<double> {
        if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
        if (auto d = std::get_if<double>(&v)) return *d;
        return std::nullopt;
    };
    if (a.index() != b.index()) {
        auto x = number(a), y = number(b);
        return x && y && *x == *y;
    }
    return a == b;
}

namespace {

// A DEFAULT literal as the tables declare them: a quoted text or a decimal number.
std::optional<SqlValue> literalValue(std::string_view literal) {
    if (literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\'') {
        std::string text;
        for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
            text += literal[i];
            if (literal[i] == '\'' && literal[i + 1] == '\'') ++i; // '' inside stands for one quote
        }
        return SqlValue(text);
    }
    std::int64_t whole = 0;
    auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), whole);
    if (error == std::errc() && end == literal.data() + literal.size()) return SqlValue(whole);
    double real = 0;
    auto [rend, rerror] = std::from_chars(literal.data(), literal.data() + literal.size(), real);
    if (rerror == std::errc() && rend == literal.data() + literal.size()) return SqlValue(real);
    if (literal == "NULL") return SqlValue();
    return std::nullopt;
}

} // namespace

std::optional<std::string> declaredDefaultSql(const ColumnSchema& column) {
    if (column.sqlDefault) return column.sqlDefault;
    if (column.customSql) {
        const std::string& sql = *column.customSql;
        if (auto at = sql.find("DEFAULT "); at != std::string::npos) {
            std::string_view rest = std::string_view(sql).substr(at + 8);
            return std::string(rest.substr(0, rest.find(' ')));
        }
    }
    return std::nullopt;
}

std::optional<SqlValue> declaredDefault(const ColumnSchema& column) {
    if (column.clientDefault) return column.clientDefault;
    if (auto sql = declaredDefaultSql(column)) return literalValue(*sql);
    if (column.nullable) return SqlValue();
    return std::nullopt;
}

const SqlValue* valueOf(const ColumnValues& columns, std::string_view name) {
    auto it = std::find_if(columns.begin(), columns.end(), [&](const auto& c) { return c.first == name; });
    return it == columns.end() ? nullptr : &it->second;
}

ChangedFields insertPayload(const TableSchema& schema, const ColumnValues& written, const InsertLog& log) {
    ChangedFields out = ChangedFields::object();
    for (const auto& key : log.leading) {
        if (const SqlValue* v = valueOf(written, key)) {
            out[key] = jsonOf(*v);
        } else if (const ColumnSchema* column = schema.column(key)) {
            if (auto d = declaredDefault(*column)) out[key] = jsonOf(*d);
        }
    }
    for (const auto& [name, value] : written) {
        if (out.contains(name) || isMetaColumn(name) || (name == "id" && !log.withId)) continue;
        const ColumnSchema* column = schema.column(name);
        const std::optional<SqlValue> fallback = column ? declaredDefault(*column) : std::nullopt;
        if (!fallback || !sameValue(*fallback, value)) out[name] = jsonOf(value);
    }
    return out;
}

ChangedFields changePayload(const ColumnValues& written, const ColumnValues& changed,
                            const std::vector<std::string>& logged) {
    ChangedFields out = ChangedFields::object();
    for (const auto& key : logged)
        if (const SqlValue* v = valueOf(written, key)) out[key] = jsonOf(*v);
    for (const auto& [column, value] : changed)
        if (!out.contains(column)) out[column] = jsonOf(value);
    return out;
}

} // namespace zp::synced
