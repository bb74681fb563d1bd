/*
 * Reads a comma-separated weekday list piece by piece, keeping a number only if it is whole, from
 * 1 to 7 and new: "3, 1,x,3,9" gives 3, 1.
 */
#include "core_domain/Habit.h"

#include "core_domain/Text.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace zp {

namespace {

std::optional<long long> wholeNumber(std::string_view piece) {
    // from_chars does not accept a leading plus, so one is removed here; a second makes the piece
    // invalid.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty() || piece.front() == '+') return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The whole piece must be used up, so "3a" is refused, as is a number too large for long long.
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

} // namespace

std::vector<int> Habit::parseWeekdays(std::string_view text) {
    std::vector<int> days;
    std::string_view rest = trimText(text);
    if (rest.empty()) return days;
    while (true) {
        const std::size_t comma = rest.find(',');
        const auto number = wholeNumber(trimText(rest.substr(0, comma)));
        // The range is tested before the cast to int, so a huge number cannot wrap into a weekday.
        if (number && *number >= 1 && *number <= 7 &&
            std::find(days.begin(), days.end(), static_cast<int>(*number)) == days.end())
            days.push_back(static_cast<int>(*number));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return days;
}

} // namespace zp
