/*
 * Folds a list of values into one hash, left to right from seed 0, so the order of the arguments
 * matters.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>

namespace zp {

// Mixes one more value into a running hash (boost's combine step).
template <class T>
void hashCombine(std::size_t& seed, const T& value) {
    std::size_t h;
    // Enums are hashed as their underlying integer.
    if constexpr (std::is_enum_v<T>) {
        h = std::hash<std::underlying_type_t<T>>{}(static_cast<std::underlying_type_t<T>>(value));
    } else {
        h = std::hash<T>{}(value);
    }
    seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
void hashCombine(std::size_t& seed, const std::optional<T>& value) {
    // Presence is mixed in first, so an empty optional and one holding 0 take different paths; the
    // value then goes through the overload for its own type.
    hashCombine(seed, value.has_value());
    if (value) hashCombine(seed, *value);
}

template <class... Ts>
std::size_t hashOf(const Ts&... values) {
    std::size_t seed = 0;
    (hashCombine(seed, values), ...);
    return seed;
}

} // namespace zp
