/*
 * Turns a table's column list into code by passing it, again and again, a different macro to apply
 * to each column. An expansion yields a field, a schema entry or a statement that uses locals of
 * the surrounding function, such as h, out, j, d or c. The overloads and Reader choose the
 * handling from the field's C++ type, with std::optional for a nullable column. Values go from a
 * Row through fromRow into the row record, through fromData into the record of Field members, and
 * out as slots or column pairs. The list's order sets the order of hashing, text and slots.
 */
#pragma once

// Helpers behind the generated row records and insert/update records, and the macros that
// generate them from one column list per table:
//   X(REQ|OPT, TEXT|INTEGER|REAL|BLOB, NOTNULL|NULLABLE, fieldName, "sql_name", .withDefault(...)...)

#include "core_db/sql/Field.h"
#include "core_db/sql/Row.h"
#include "core_db/sql/Table.h"
#include "core_db/sql/TableSchema.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace zp::record {

// The other overloads end here, since std::hash returns a std::size_t. The old h is mixed in
// shifted, so the order of the columns counts, and the added constant makes a zero in the first
// column change h as well: from h = 0, v = 0 it becomes 0x9e3779b97f4a7c15. Overflow just wraps,
// as the type is unsigned.
inline void hashInto(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }
inline void hashInto(std::size_t& h, const std::string& v) { hashInto(h, std::hash<std::string>{}(v)); }
inline void hashInto(std::size_t& h, std::int64_t v) { hashInto(h, std::hash<std::int64_t>{}(v)); }
// std::hash gives 0.0 and -0.0 the same result, which the records' defaulted == needs, as it takes
// the two for equal.
inline void hashInto(std::size_t& h, double v) { hashInto(h, std::hash<double>{}(v)); }
// The bytes are viewed in place as characters, without a copy; the length is passed along, so zero
// bytes inside a blob count too.
inline void hashInto(std::size_t& h, const Bytes& v) {
    hashInto(h, std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(v.data()), v.size())));
}
// Must stand below the plain overloads: std::int64_t and double belong to no namespace, so the
// call on *v finds only what is declared above it.
template <class T> void hashInto(std::size_t& h, const std::optional<T>& v) {
    // NULL mixes in a fixed number instead of being skipped; otherwise (NULL, 1) and (1, NULL)
    // would hash alike. A real value may still collide with it, and == then tells them apart.
    if (v) hashInto(h, *v);
    else hashInto(h, std::size_t{0x6e756c6c});
}

// Text goes out without quotes or escapes, so a nullable column holding the word null prints just
// like NULL. The result is for reading, not for parsing back.
inline std::string textOf(const std::string& v) { return v; }
inline std::string textOf(std::int64_t v) { return std::to_string(v); }
inline std::string textOf(double v) { return describe(SqlValue(v)); }
inline std::string textOf(const Bytes& v) { return describe(SqlValue(v)); }
template <class T> std::string textOf(const std::optional<T>& v) { return v ? textOf(*v) : "null"; }
// Keeps the three states of a Field apart: a Field holding 5 gives "Value(5)". Both tests must
// come before value(), which throws unless there is a value.
template <class T> std::string textOf(const Field<T>& f) {
    if (!f.present()) return "Value.absent()";
    if (f.isNull()) return "Value(null)";
    return "Value(" + textOf(f.value()) + ")";
}

// Invalid UTF-8 is accepted here; the JSON library throws on it only later, when the document is
// dumped with its default settings.
inline nlohmann::ordered_json jsonOf(const std::string& v) { return v; }
inline nlohmann::ordered_json jsonOf(std::int64_t v) { return v; }
// NaN and the infinities have no JSON form, and the library dumps them as null, so they then look
// like a NULL column.
inline nlohmann::ordered_json jsonOf(double v) { return v; }
inline nlohmann::ordered_json jsonOf(const Bytes& v) { return nlohmann::ordered_json(v); }
// An empty optional becomes a JSON null, so the key stays in the object instead of vanishing.
template <class T> nlohmann::ordered_json jsonOf(const std::optional<T>& v) { return v ? jsonOf(*v) : nullptr; }

// A class rather than a function because the std::optional case below needs a partial
// specialization, which functions cannot have. This one serves NOTNULL columns.
template <class T> struct Reader {
    static T read(const Row& row, const std::string& name, const char* field) {
        const SqlValue* v = row.find(name);
        if (!v) throw ZenPlotException("result has no column " + name);
        // A NULL here is an error rather than a zero or an empty string. It can occur even if the
        // table forbids NULL, for instance on the unmatched side of an outer join. The message
        // names both the SQL column and the C++ field.
        if (isNull(*v)) throw ZenPlotException("null read from the non-null column " + name + " (" + field + ")");
        return fromSql<T>(*v, name);
    }
};
// Only a NULL in the result reads as nullopt. A column that the query left out still throws, so a
// forgotten column is not mistaken for NULL.
template <class T> struct Reader<std::optional<T>> {
    static std::optional<T> read(const Row& row, const std::string& name, const char*) {
        const SqlValue* v = row.find(name);
        if (!v) throw ZenPlotException("result has no column " + name);
        if (isNull(*v)) return std::nullopt;
        return fromSql<T>(*v, name);
    }
};

// With prefix "t", rev is looked up as "t.rev"; without one, as "rev". Row::find compares whole
// names, so the query must have named its columns in the same form.
inline std::string columnKey(std::string_view prefix, const char* sql) {
    return prefix.empty() ? std::string(sql) : std::string(prefix) + "." + sql;
}

} // namespace zp::record

// The type word of a column list is pasted onto ZP_CPP_, so a new type needs a macro here as well
// as overloads of hashInto, textOf and jsonOf.
#define ZP_CPP_TEXT std::string
#define ZP_CPP_INTEGER std::int64_t
#define ZP_CPP_REAL double
#define ZP_CPP_BLOB ::zp::Bytes
#define ZP_ROW_NOTNULL(T) T
#define ZP_ROW_NULLABLE(T) std::optional<T>
// Pastes both words: (TEXT, NULLABLE) becomes ZP_ROW_NULLABLE(ZP_CPP_TEXT) and then
// std::optional<std::string>, while (TEXT, NOTNULL) stays a plain std::string.
#define ZP_ROW_TYPE(type, nul) ZP_ROW_##nul(ZP_CPP_##type)
#define ZP_IS_NULLABLE_NOTNULL false
#define ZP_IS_NULLABLE_NULLABLE true
#define ZP_IS_REQUIRED_REQ true
#define ZP_IS_REQUIRED_OPT false

// The braces zero the numbers, which would otherwise be indeterminate in a default-made record.
// The trailing ... swallows modifiers such as .withDefault(...), which matter to ZP_SPEC_COLUMN
// alone among the column macros.
#define ZP_DATA_FIELD(req, type, nul, field, sql, ...) ZP_ROW_TYPE(type, nul) field{};
#define ZP_DATA_HASH(req, type, nul, field, sql, ...) ::zp::record::hashInto(h, field);
// Serves both records, as textOf has overloads for plain, optional and Field members. It needs out
// and first in scope and puts the comma before each field but the first. Being several statements,
// it cannot be the body of an if without braces.
#define ZP_DATA_TEXT(req, type, nul, field, sql, ...) \
    out += (first ? "" : ", ");                        \
    first = false;                                     \
    out += #field ": " + ::zp::record::textOf(field);
// The keys are the C++ names, createdAt and not created_at, so renaming a field changes the JSON.
#define ZP_DATA_JSON(req, type, nul, field, sql, ...) j[#field] = ::zp::record::jsonOf(field);
#define ZP_DATA_READ(req, type, nul, field, sql, ...) \
    d.field = ::zp::record::Reader<ZP_ROW_TYPE(type, nul)>::read(row, ::zp::record::columnKey(prefix, sql), #field);

// The nullability is dropped here, since Field carries NULL itself. The type therefore does not
// stop a NOTNULL column from being set to NULL.
#define ZP_COMPANION_FIELD(req, type, nul, field, sql, ...) ::zp::Field<ZP_CPP_##type> field;
// Pushes one entry per column, nullopt for an absent one, so that a slot's position matches the
// column's place in the list.
#define ZP_COMPANION_SLOT(req, type, nul, field, sql, ...) s.push_back(field.toSql());
// Leaves absent columns out but keeps NULL ones, because toSql then returns an optional that holds
// a NULL SqlValue. With rev = 3, deletedAt null and the rest absent, two pairs come out.
#define ZP_COMPANION_COLUMN(req, type, nul, field, sql, ...) \
    if (auto v = field.toSql()) out.emplace_back(sql, std::move(*v));
#define ZP_INSERT_ARG_REQ(T, field) ::zp::Required<T> field;
// The braces make the field absent when the caller leaves it out, which is what lets an optional
// column be skipped in the designated initializer.
#define ZP_INSERT_ARG_OPT(T, field) ::zp::Field<T> field{};
#define ZP_INSERT_ARG(req, type, nul, field, sql, ...) ZP_INSERT_ARG_##req(ZP_CPP_##type, field)
// Assigning the bare value makes the Field present with a value, so a required column is never
// absent after insert. Moving is fine, as insert owns its argument a.
#define ZP_INSERT_COPY_REQ(field) c.field = std::move(a.field.value);
// Moves the whole Field, so absent and NULL carry over as they are.
#define ZP_INSERT_COPY_OPT(field) c.field = std::move(a.field);
#define ZP_INSERT_COPY(req, type, nul, field, sql, ...) ZP_INSERT_COPY_##req(field)
// An empty optional turns into NULL, not absent, through Field's std::optional constructor.
// Writing such a record thus sets deletedAt to NULL instead of leaving the old value alone.
#define ZP_FROM_DATA(req, type, nul, field, sql, ...) c.field = ::zp::Field<ZP_CPP_##type>(d.field);

// The modifiers are chained straight onto the make call: rev gives make("rev", "rev",
// ::zp::SqlType::INTEGER, false, false).withDefault(revDefault). The comma at the end parts the
// entries, and a braced list allows it after the last one.
#define ZP_SPEC_COLUMN(req, type, nul, field, sql, ...)                                                        \
    ::zp::ColumnSchema::make(sql, #field, ::zp::SqlType::type, ZP_IS_NULLABLE_##nul, ZP_IS_REQUIRED_##req) \
        __VA_ARGS__,

// The five columns that every synced row carries, in this order.
#define ZP_SYNCED_ROW_COLUMNS(X, revDefault)                       \
    X(REQ, INTEGER, NOTNULL, createdAt, "created_at")              \
    X(REQ, INTEGER, NOTNULL, updatedAt, "updated_at")              \
    X(OPT, INTEGER, NULLABLE, deletedAt, "deleted_at")             \
    X(REQ, TEXT, NOTNULL, originDeviceId, "origin_device_id")      \
    X(OPT, INTEGER, NOTNULL, rev, "rev", .withDefault(revDefault))

// Declares the row record, the insert/update record and the table class of one table.
#define ZP_DECLARE_TABLE(Def, DataName, CompanionName, COLS)                                          \
    struct DataName {                                                                                 \
        COLS(ZP_DATA_FIELD)                                                                           \
        bool operator==(const DataName&) const = default;                                             \
        std::size_t hash() const {                                                                    \
            std::size_t h = 0;                                                                        \
            COLS(ZP_DATA_HASH)                                                                        \
            return h;                                                                                 \
        }                                                                                             \
        std::string toString() const {                                                                \
            std::string out = #DataName "(";                                                          \
            bool first = true;                                                                        \
            COLS(ZP_DATA_TEXT)                                                                        \
            (void)first;                                                                              \
            return out + ")";                                                                         \
        }                                                                                             \
        nlohmann::ordered_json toJson() const {                                                       \
            nlohmann::ordered_json j = nlohmann::ordered_json::object();                              \
            COLS(ZP_DATA_JSON)                                                                        \
            return j;                                                                                 \
        }                                                                                             \
        static DataName fromRow(const ::zp::Row& row, std::string_view prefix = {}) {                 \
            DataName d;                                                                               \
            COLS(ZP_DATA_READ)                                                                        \
            return d;                                                                                 \
        }                                                                                             \
    };                                                                                                \
    struct CompanionName {                                                                            \
        COLS(ZP_COMPANION_FIELD)                                                                      \
        struct InsertArgs {                                                                           \
            COLS(ZP_INSERT_ARG)                                                                       \
        };                                                                                            \
        /* The insert constructor: required columns must be named, the others may be. */             \
        static CompanionName insert(InsertArgs a) {                                                   \
            CompanionName c;                                                                          \
            COLS(ZP_INSERT_COPY)                                                                      \
            return c;                                                                                 \
        }                                                                                             \
        /* Every column present, as the row holds it. */                                              \
        static CompanionName fromData(const DataName& d) {                                            \
            CompanionName c;                                                                          \
            COLS(ZP_FROM_DATA)                                                                        \
            return c;                                                                                 \
        }                                                                                             \
        ::zp::Slots slots() const {                                                                   \
            ::zp::Slots s;                                                                            \
            COLS(ZP_COMPANION_SLOT)                                                                   \
            return s;                                                                                 \
        }                                                                                             \
        ::zp::ColumnValues toColumns() const {                                                        \
            ::zp::ColumnValues out;                                                                   \
            COLS(ZP_COMPANION_COLUMN)                                                                 \
            return out;                                                                               \
        }                                                                                             \
        std::string toString() const {                                                                \
            std::string out = #CompanionName "(";                                                     \
            bool first = true;                                                                        \
            COLS(ZP_DATA_TEXT)                                                                        \
            (void)first;                                                                              \
            return out + ")";                                                                         \
        }                                                                                             \
        bool operator==(const CompanionName&) const = default;                                        \
    };                                                                                                \
    class Def##Table : public ::zp::Table<DataName, CompanionName> {                                  \
    public:                                                                                           \
        explicit Def##Table(::zp::Database& db, std::string alias = {})                               \
            : Table(db, tableSchema(), std::move(alias)) {}                                             \
        static const ::zp::TableSchema& tableSchema();                                                    \
        Def##Table createAlias(std::string alias) const { return Def##Table(db_, std::move(alias)); } \
    };

// Defines the table's metadata; the trailing arguments are its "CONSTRAINT ..." clauses.
#define ZP_DEFINE_TABLE_SPEC(Def, sqlName, COLS, ...)                            \
    const ::zp::TableSchema& Def##Table::tableSchema() {                             \
        static const ::zp::TableSchema schema{sqlName, {COLS(ZP_SPEC_COLUMN)}, {__VA_ARGS__}}; \
        return schema;                                                             \
    }
