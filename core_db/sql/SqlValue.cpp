/*
 * Turns a stored SQLite value into text, an integer, a real or bytes. Each converter tries the
 * variant's alternatives in turn, returns on the first that fits, and otherwise falls through to
 * one shared throw that names the column. NULL fits none of them, so callers check for it first,
 * while the text form for messages accepts it.
 */
#include "core_db/sql/SqlValue.h"

#include "core_db/sql/SqliteException.h"

#include <cmath>
#include <cstdio>

namespace zp {

namespace {
// Marked noreturn so the converters can end on this call without a return value. A 3.5 read as an
// integer gives "column month holds 3.5, not an integer".
[[noreturn]] void badType(std::string_view column, const char* wanted, const SqlValue& v) {
    throw ZenPlotException("column " + std::string(column) + " holds " + describe(v) + ", not " + wanted);
}

// Seventeen significant digits let a double survive the trip through text. The suffix keeps a
// whole real distinct from an integer: 2.0 prints as "2" and becomes "2.0", while 1e+20, inf and
// nan already contain one of the searched characters.
std::string realText(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    std::string s = buf;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}
} // namespace

std::string describe(const SqlValue& v) {
    struct V {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(std::int64_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return realText(d); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const Bytes& b) const { return "<" + std::to_string(b.size()) + " bytes>"; }
    };
    return std::visit(V{}, v);
}

std::string toText(const SqlValue& v, std::string_view column) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) return realText(*d);
    if (auto b = std::get_if<Bytes>(&v)) return std::string(b->begin(), b->end());
    badType(column, "text", v);
}

std::int64_t toInteger(const SqlValue& v, std::string_view column) {
    if (auto i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto d = std::get_if<double>(&v)) {
        // SQLite stores any REAL in an INTEGER column that does not fit; converting one outside
        // the int64 range is undefined, so it is a read error like any other wrong type.
        constexpr double lowest = -9223372036854775808.0, beyond = 9223372036854775808.0;
        // The upper bound is exclusive because 2^63 is exact as a double but one past the largest
        // int64. So 3.0 gives 3, and 3.5 is refused.
        if (std::isfinite(*d) && std::floor(*d) == *d && *d >= lowest && *d < beyond)
            return static_cast<std::int64_t>(*d);
    }
    if (auto s = std::get_if<std::string>(&v)) {
        try {
            std::size_t used = 0;
            long long parsed = std::stoll(*s, &used);
            // The whole string must be consumed: "12" passes, "12abc" does not. Overflow and
            // non-numeric text throw, are swallowed, and end in the same column error.
            if (used == s->size()) return parsed;
        } catch (...) {
        }
    }
    badType(column, "an integer", v);
}

double toReal(const SqlValue& v, std::string_view column) {
    if (auto d = std::get_if<double>(&v)) return *d;
    // Integers beyond 2^53 in magnitude may be rounded here.
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    if (auto s = std::get_if<std::string>(&v)) {
        try {
            std::size_t used = 0;
            double parsed = std::stod(*s, &used);
            if (used == s->size()) return parsed;
        } catch (...) {
        }
    }
    badType(column, "a real", v);
}

Bytes toBytes(const SqlValue& v, std::string_view column) {
    if (auto b = std::get_if<Bytes>(&v)) return *b;
    if (auto s = std::get_if<std::string>(&v)) return Bytes(s->begin(), s->end());
    badType(column, "bytes", v);
}

} // namespace zp
