#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zp {

// One member of a domain enumeration: the value, its name in code and its stored code
// (empty for enumerations that are never stored as text).
template <class E>
struct EnumMember {
    E value;
    std::string_view name;
    std::string_view code;
};

// Specialised next to each enumeration with:
//   typeName        the enumeration's name, used in text forms ("Quadrant.q1")
//   entries         the members in order; the order is also their rank
//   hasCodes        whether the members are stored as text codes
//   missingAllowed  whether the code lookup also takes a missing text
//   storedAsValue   whether the members are stored as their integer value
template <class E>
struct EnumTraits;

template <class E>
concept DomainEnum = requires {
    EnumTraits<E>::typeName;
    EnumTraits<E>::entries;
};

template <class E>
concept CodedEnum = DomainEnum<E> && EnumTraits<E>::hasCodes;

template <class E>
concept ValuedEnum = DomainEnum<E> && EnumTraits<E>::storedAsValue;

// The members in order.
template <DomainEnum E>
constexpr auto members() {
    constexpr const auto& entries = EnumTraits<E>::entries;
    std::array<E, entries.size()> out{};
    for (std::size_t i = 0; i < entries.size(); ++i) out[i] = entries[i].value;
    return out;
}

template <DomainEnum E>
constexpr std::size_t rank(E value) {
    const auto& entries = EnumTraits<E>::entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].value == value) return i;
    return entries.size();
}

template <DomainEnum E>
constexpr std::string_view name(E value) {
    const auto& entries = EnumTraits<E>::entries;
    std::size_t i = rank(value);
    return i < entries.size() ? entries[i].name : std::string_view("?");
}

// "Quadrant.q1"
template <DomainEnum E>
std::string toString(E value) {
    return std::string(EnumTraits<E>::typeName) + "." + std::string(name(value));
}

template <CodedEnum E>
constexpr std::string_view code(E value) {
    const auto& entries = EnumTraits<E>::entries;
    std::size_t i = rank(value);
    return i < entries.size() ? entries[i].code : std::string_view();
}

namespace detail {
template <CodedEnum E>
constexpr std::optional<E> lookupCode(std::string_view text) {
    for (const auto& entry : EnumTraits<E>::entries)
        if (entry.code == text) return entry.value;
    return std::nullopt;
}
} // namespace detail

// Exact, case-sensitive; unknown codes give none rather than failing, the caller decides.
template <CodedEnum E>
    requires(!EnumTraits<E>::missingAllowed)
constexpr std::optional<E> fromCode(std::string_view text) {
    return detail::lookupCode<E>(text);
}

// For nullable columns: a missing text gives none as well.
template <CodedEnum E>
    requires(EnumTraits<E>::missingAllowed)
constexpr std::optional<E> fromCode(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return detail::lookupCode<E>(*text);
}

template <ValuedEnum E>
constexpr std::int64_t value(E member) {
    return static_cast<std::int64_t>(member);
}

template <ValuedEnum E>
constexpr std::optional<E> fromValue(std::optional<std::int64_t> stored) {
    if (!stored) return std::nullopt;
    for (const auto& entry : EnumTraits<E>::entries)
        if (static_cast<std::int64_t>(entry.value) == *stored) return entry.value;
    return std::nullopt;
}

} // namespace zp
