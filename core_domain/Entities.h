#pragma once

#include "core_domain/Enums.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zp {

// The entities whose rows live in synced tables opt in through isSyncEntity. A trait rather
// than an empty base class, so the entities stay plain aggregates that build cleanly with
// designated initialisers.
template <class T>
inline constexpr bool isSyncEntity = false;

template <class T>
concept SyncEntity = isSyncEntity<T>;

struct Todo {
    std::string id{};
    std::string title{};
    std::string detail{};
    std::optional<std::int64_t> estMinutes{};
    std::optional<std::string> dueDate{};  // "YYYY-MM-DD"
    std::optional<Quadrant> quadrant{};
    std::optional<PriorityAbc> priorityAbc{};
    TodoStatus status = TodoStatus::open;

    bool operator==(const Todo&) const = default;
    std::size_t hash() const;
};

struct Reminder {
    std::string id{};
    std::string targetId{};
    std::int64_t remindAt = 0;  // ms since the epoch
    bool notifyPc = false;
    bool notifyMobile = false;

    bool operator==(const Reminder&) const = default;
    std::size_t hash() const;
};

struct ContactEvent {
    std::string id{};
    std::string contactName{};
    std::string eventType{};  // "birthday" or "anniversary"
    int month = 1;
    int day = 1;
    bool notifyPc = false;
    bool notifyMobile = false;
    std::optional<int> remindMinute{};  // minute of the day

    bool operator==(const ContactEvent&) const = default;
    std::size_t hash() const;
};

template <>
inline constexpr bool isSyncEntity<Todo> = true;
template <>
inline constexpr bool isSyncEntity<Reminder> = true;

} // namespace zp
