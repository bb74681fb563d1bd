/*
 * Reads numbers and text leniently, with asInt trying each stored kind in turn and leaving text to
 * parseInt.
 */
#include "core_sync/SyncValues.h"

#include <charconv>

namespace zp {

std::optional<std::int64_t> parseInt(std::string_view s) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars accepts "12a" as 12, so the end must also match.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::int64_t asInt(const SqlValue& v) {
    if (auto i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    // Text "12.5" gives 0, though the real 12.5 gives 12.
    if (auto s = std::get_if<std::string>(&v)) return parseInt(*s).value_or(0);
    return 0;
}

std::string asText(const SqlValue& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return "";
}

} // namespace zp
