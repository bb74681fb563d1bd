#pragma once

#include <cstddef>

namespace zp::runner {

// Tray texts are cut to a number of UTF-16 units: 127 for the tip, 255 for the balloon
// text, 63 for the balloon title.
inline constexpr std::size_t kBalloonTipLimit = 127;
inline constexpr std::size_t kBalloonTextLimit = 255;
inline constexpr std::size_t kBalloonTitleLimit = 63;

// How many of the text's units fit under the limit; one fewer when the cut would fall
// between the halves of a surrogate pair. Unit is any 16-bit code unit type.
template <class Unit>
constexpr std::size_t balloonTextLength(const Unit* units, std::size_t size, std::size_t limit) {
    if (size <= limit) return size;
    if (limit == 0) return 0;
    const auto last = static_cast<unsigned>(units[limit - 1]) & 0xFFFFu;
    return (last >= 0xD800u && last <= 0xDBFFu) ? limit - 1 : limit;
}

} // namespace zp::runner
