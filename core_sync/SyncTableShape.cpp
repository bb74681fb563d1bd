#include "core_sync/SyncTableShape.h"

#include "core_sync/FieldStampsText.h"
#include "core_sync/SyncValues.h"

#include "core_data/repositories/SyncedWrites.h"
#include "core_db/sql/SqliteException.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace zp {

// The id and the stamp columns are bookkeeping: checkFits() does not weigh them, and a unique
// index that names one gives no natural key.
bool isSyncMetaColumn(const std::string& c) { return c == "id" || synced::isStampColumn(c); }

namespace {

// A value as a reason quotes it: short, whatever the peer sent.
std::string quoted(const SyncJson& v) {
    std::string text = encodeSyncJson(v);
    if (text.size() > 80) text = text.substr(0, 77) + "...";
    return text;
}

bool integerText(std::string_view s) {
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
    // Digits alone can still be too large, so from_chars checks the range: "9223372036854775807"
    // passes, "9223372036854775808" does not. The sign is already off, so the same limit holds for
    // negative numbers.
    std::int64_t v = 0;
    const std::string_view digits = s;
    return std::from_chars(digits.data(), digits.data() + digits.size(), v).ec == std::errc();
}

bool realText(std::string_view s) {
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '-' || s.front() == '+' ||
                       s.front() == '.'))
        return false;
    // from_chars takes a minus but no plus. Trailing text then fails by the end check, "1e400" by
    // its error code and "-inf" by isfinite().
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// Whether the typed reads of the table can read back what SQLite stores for the value (after
// its column affinity). A value they cannot read makes every read of the table fail.
bool fitsColumn(const SyncTableColumn& c, const SyncJson& v) {
    if (!c.type) return true;
    if (v.is_null()) return c.nullable;
    // It would be bound wrapped round.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return false;
    switch (*c.type) {
    case SqlType::INTEGER:
        if (v.is_boolean() || v.is_number_integer()) return true;
        if (v.is_number_float()) {
            // A whole float passes because SQLite stores 2.0 as the integer 2 in such a column,
            // while 2.5 would stay a float. The upper bound is strict: 2^63 is a double, but one
            // more than the largest 64-bit integer.
            const double d = v.get<double>();
            return std::isfinite(d) && std::floor(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
        }
        return v.is_string() && integerText(v.get_ref<const std::string&>());
    case SqlType::REAL:
        if (v.is_boolean() || v.is_number()) return true;
        return v.is_string() && realText(v.get_ref<const std::string&>());
    case SqlType::TEXT:
        return true; // numbers become their text, lists and objects their JSON text
    case SqlType::BLOB:
        // A BLOB column converts nothing, so a number or a boolean would stay a number.
        return v.is_string() || v.is_array() || v.is_object();
    }
    return true;
}

const char* typeWord(SqlType t) {
    switch (t) {
    case SqlType::INTEGER: return "an integer";
    case SqlType::REAL: return "a number";
    case SqlType::TEXT: return "text";
    case SqlType::BLOB: return "bytes";
    }
    return "a value";
}

} // namespace

void checkFits(const SyncTableShape& shape, const SyncOp& op) {
    for (const auto& [name, value] : op.payload.items()) {
        auto c = shape.columnIndex.find(name);
        if (c == shape.columnIndex.end()) continue;
        const SyncTableColumn& column = shape.columns[c->second];
        if (column.meta || fitsColumn(column, value)) continue;
        // fitsColumn() accepts everything for a column without a type, so the type is set whenever
        // this is reached.
        throw SyncRefusal{"column " + name + " of " + shape.table + " takes " +
                      (value.is_null() ? std::string("no null") : typeWord(*column.type)) + ", not " + quoted(value)};
    }
}

namespace {

// The CHECK rules of the declared table, each with the columns it names: a rule naming
// anything else (a column this file lacks) cannot be weighed here and is left to SQLite.
std::vector<SyncTableRule> declaredRules(const TableSchema& schema,
                                                 const std::unordered_map<std::string, std::size_t>& columns) {
    static const std::set<std::string, std::less<>> words = {"AND", "OR", "NOT", "IN", "IS", "NULL", "BETWEEN",
                                                             "LIKE", "GLOB", "CASE", "WHEN", "THEN", "ELSE", "END"};
    std::vector<SyncTableRule> out;
    for (const std::string& clause : schema.constraints) {
        const std::size_t check = clause.find("CHECK");
        const std::size_t open = check == std::string::npos ? check : clause.find('(', check);
        if (open == std::string::npos) continue;
        SyncTableRule rule;
        // 11 is the length of "CONSTRAINT " with its space: "CONSTRAINT ck_n CHECK (n > 0)" gives
        // the name ck_n.
        if (clause.rfind("CONSTRAINT ", 0) == 0) rule.name = clause.substr(11, clause.find(' ', 11) - 11);
        int depth = 0;
        bool quote = false, usable = true;
        std::size_t end = std::string::npos;
        // Looks for the parenthesis that closes the CHECK: nested ones are counted, those inside
        // quoted text are not. A doubled quote closes the text and opens it again, which comes to
        // the same.
        for (std::size_t i = open; i < clause.size() && end == std::string::npos; ++i) {
            const char ch = clause[i];
            if (quote) {
                quote = ch != '\'';
            } else if (ch == '\'') {
                quote = true;
            } else if (ch == '(') {
                ++depth;
            } else if (ch == ')') {
                if (--depth == 0) end = i;
            } else if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '_') {
                std::size_t j = i;
                while (j < clause.size() && (std::isalnum(static_cast<unsigned char>(clause[j])) || clause[j] == '_')) ++j;
                const std::string word = clause.substr(i, j - i);
                std::string upper = word;
                for (char& u : upper) u = static_cast<char>(std::toupper(static_cast<unsigned char>(u)));
                // A word that is neither keyword nor column, such as a function name, makes the
                // rule unusable. Keywords match in any case, column names only as declared.
                if (!words.count(upper)) {
                    if (auto c = columns.find(word); c != columns.end()) rule.columns.push_back(c->second);
                    else usable = false;
                }
                i = j - 1;
            }
        }
        if (end == std::string::npos || !usable || rule.columns.empty()) continue;
        rule.expression = clause.substr(open + 1, end - open - 1);
        // "n > 0 AND n < 9" names n twice but lists it once, so rulesOf also gets the rule once
        // for that column.
        std::sort(rule.columns.begin(), rule.columns.end());
        rule.columns.erase(std::unique(rule.columns.begin(), rule.columns.end()), rule.columns.end());
        out.push_back(std::move(rule));
    }
    return out;
}

} // namespace

// Weighs the rules that name a touched column against the row as it would be written, the
// way SQLite would: a rule fails only when it comes out as 0.
void checkRules(Database& db, const SyncTableShape& shape, const std::vector<std::size_t>& touched,
                const std::function<SqlValue(std::size_t)>& valueOf) {
    if (shape.rules.empty()) return;
    std::vector<std::size_t> rules;
    for (std::size_t column : touched)
        if (column < shape.rulesOf.size())
            rules.insert(rules.end(), shape.rulesOf[column].begin(), shape.rulesOf[column].end());
    if (rules.empty()) return;
    // A rule reached through two touched columns is weighed once, and the sorted list is the same
    // whatever order they came in, so it can serve as the key of ruleSql.
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    std::vector<std::size_t> columns;
    for (std::size_t r : rules) columns.insert(columns.end(), shape.rules[r].columns.begin(), shape.rules[r].columns.end());
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    auto [text, fresh] = shape.ruleSql.try_emplace(rules);
    // For the rule n > 0 on an integer column the text is SELECT ((n > 0) IS NOT 0) FROM (SELECT
    // CAST(?1 AS INTEGER) AS n). The value 0 gives 0 and is refused; with NULL the comparison is
    // NULL, which IS NOT 0, so it passes as in a real CHECK.
    if (fresh) {
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < rules.size(); ++i)
            sql += (i ? ", ((" : "((") + shape.rules[rules[i]].expression + ") IS NOT 0)";
        sql += " FROM (SELECT ";
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto& c = shape.columns[columns[i]];
            // As the column's affinity would store the value.
            const std::string mark = "?" + std::to_string(i + 1);
            std::string value = mark;
            if (c.type == SqlType::INTEGER) value = "CAST(" + mark + " AS INTEGER)";
            else if (c.type == SqlType::REAL) value = "CAST(" + mark + " AS REAL)";
            else if (c.type == SqlType::TEXT) value = "CAST(" + mark + " AS TEXT)";
            sql += (i ? ", " : "") + value + " AS " + quoteIdentifier(c.name);
        }
        text->second = sql + ")";
    }
    Params params;
    params.reserve(columns.size());
    // valueOf is asked for each column the chosen rules name, touched or not, in the order of ?1,
    // ?2 and so on.
    for (std::size_t c : columns) params.push_back(valueOf(c));
    const auto result = db.selectFirst(text->second, params);
    for (std::size_t i = 0; result && i < rules.size(); ++i)
        if (const auto* ok = std::get_if<std::int64_t>(&result->at(i)); ok && *ok == 0)
            throw SyncRefusal{"breaks the rule " + shape.rules[rules[i]].name + " of " + shape.table};
}


const SyncTableShape& SyncTableShapes::of(const std::string& table) {
    if (auto it = shapes_.find(table); it != shapes_.end()) return it->second;
    SyncTableShape shape;
    shape.table = table;
    const TableBase* declared = db_.tableNamed(table);
    auto add = [&](SyncTableColumn column) {
        shape.columnIndex.emplace(column.name, shape.columns.size());
        shape.columns.push_back(std::move(column));
    };
    if (declared) {
        // Every synced table is declared once; a file of an older version is upgraded to it.
        for (const ColumnSchema& c : declared->schema().columns)
            add({c.sqlName, !c.nullable, synced::declaredDefaultSql(c), c.clientDefault, isSyncMetaColumn(c.sqlName),
                 isPlainJsonText(c.sqlName), c.type, c.nullable});
    } else {
        // No type is given for these columns, so fitsColumn() accepts any value, and no CHECK
        // rules are gathered for the table.
        for (const auto& row : db_.select("PRAGMA table_info(" + quoteIdentifier(table) + ")")) {
            std::string name = asText(row.at("name"));
            if (name.empty()) continue;
            SyncTableColumn column{name, asInt(row.at("notnull")) != 0, std::nullopt, std::nullopt, isSyncMetaColumn(name),
                               isPlainJsonText(name)};
            if (auto d = std::get_if<std::string>(&row.at("dflt_value"))) column.defaultValue = *d;
            add(std::move(column));
        }
    }
    if (declared) {
        shape.rules = declaredRules(declared->schema(), shape.columnIndex);
        shape.rulesOf.resize(shape.columns.size());
        for (std::size_t r = 0; r < shape.rules.size(); ++r)
            for (std::size_t c : shape.rules[r].columns) {
                shape.rulesOf[c].push_back(r);
                SyncTableColumn& column = shape.columns[c];
                // ruleDefault is worked out the first time a rule names the column: the client
                // default, else the column's own default, else an empty SqlValue.
                if (column.ruleDefault) continue;
                if (column.clientDefault) column.ruleDefault = column.clientDefault;
                else if (column.defaultValue) {
                    try {
                        // The default is SQL text, so SQLite has to evaluate it: 'x' with its
                        // quotes becomes the plain text x. If that fails, the fallback below
                        // applies.
                        column.ruleDefault = db_.selectFirst("SELECT " + *column.defaultValue)->at(0);
                    } catch (const SqliteException&) {
                    }
                }
                if (!column.ruleDefault) column.ruleDefault = SqlValue();
            }
    }
    // There is no condition on deleted_at, so a row marked deleted is found too.
    shape.selectById = "SELECT * FROM " + quoteIdentifier(table) + " WHERE id = ?1";
    for (const char* name : {"created_at", "updated_at", "origin_device_id", "deleted_at"})
        if (auto c = shape.columnIndex.find(name); c != shape.columnIndex.end()) shape.stampColumns.push_back(c->second);
    for (const auto& index : db_.select("PRAGMA index_list(" + quoteIdentifier(table) + ")")) {
        const std::string name = asText(index.at("name"));
        const SqlValue* partial = index.find("partial");
        if (asInt(index.at("unique")) != 1 || asText(index.at("origin")) == "pk" || (partial && asInt(*partial)) ||
            name.empty())
            continue;
        std::vector<std::string> key;
        for (const auto& c : db_.select("PRAGMA index_info(" + quoteIdentifier(name) + ")"))
            if (auto n = asText(c.at("name")); !n.empty()) key.push_back(n);
        if (!key.empty() && std::none_of(key.begin(), key.end(), isSyncMetaColumn)) shape.naturalKeys.push_back(key);
    }
    // selectByKey keeps the order of naturalKeys, so one position serves both. A key of a and b
    // gives a = ?1 AND b = ?2, where a NULL part matches no row; two rows are enough to tell one
    // match from several.
    for (const auto& key : shape.naturalKeys) {
        std::string sql = "SELECT * FROM " + quoteIdentifier(table) + " WHERE ";
        for (std::size_t i = 0; i < key.size(); ++i)
            sql += (i ? " AND " : "") + quoteIdentifier(key[i]) + " = ?" + std::to_string(i + 1);
        shape.selectByKey.push_back(sql + " LIMIT 2");
    }
    return shapes_.emplace(table, std::move(shape)).first->second;
}

} // namespace zp
