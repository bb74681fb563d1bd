#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zp {

using Bytes = std::vector<std::uint8_t>;

// One SQLite value; monostate is NULL.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, Bytes>;
using Params = std::vector<SqlValue>;

inline bool isNull(const SqlValue& v) { return std::holds_alternative<std::monostate>(v); }

// Text form used in record texts and error messages ("null" for NULL).
std::string describe(const SqlValue& v);

// Conversions from a stored value to a field type. Integers and reals convert into each other,
// and numbers read as text, since SQLite's type affinity may hand either back.
std::string toText(const SqlValue& v, std::string_view column);
std::int64_t toInteger(const SqlValue& v, std::string_view column);
double toReal(const SqlValue& v, std::string_view column);
Bytes toBytes(const SqlValue& v, std::string_view column);

template <class T> T fromSql(const SqlValue& v, std::string_view column);
template <> inline std::string fromSql<std::string>(const SqlValue& v, std::string_view c) { return toText(v, c); }
template <> inline std::int64_t fromSql<std::int64_t>(const SqlValue& v, std::string_view c) { return toInteger(v, c); }
template <> inline double fromSql<double>(const SqlValue& v, std::string_view c) { return toReal(v, c); }
template <> inline Bytes fromSql<Bytes>(const SqlValue& v, std::string_view c) { return toBytes(v, c); }

inline SqlValue toSql(const std::string& v) { return v; }
inline SqlValue toSql(std::int64_t v) { return v; }
inline SqlValue toSql(double v) { return v; }
inline SqlValue toSql(const Bytes& v) { return v; }
template <class T> SqlValue toSql(const std::optional<T>& v) { return v ? toSql(*v) : SqlValue{}; }

} // namespace zp
