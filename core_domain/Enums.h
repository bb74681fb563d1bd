/*
 * Declares the domain enumerations and, for each, the table that the generic functions in
 * EnumTraits.h search. Conversions to names and codes, and back from codes, go through entries, so
 * an enumerator without an entry prints as "?" and has an empty code. The flags choose which
 * functions apply: each enumeration here has text codes and none is stored by integer value, while
 * missingAllowed decides whether fromCode takes an optional text.
 */
#pragma once

#include "core_domain/EnumTraits.h"

namespace zp {

// The integer values are not what gets stored, but the order still matters: entries lists the
// members in the same order, and rank() is the position there.
enum class Quadrant { q1, q2, q3, q4 };
enum class PriorityAbc { a, b, c };
enum class TodoStatus { open, done, cancelled, archived };
enum class PlanStatus { pending, done, cancelled, deferred };
enum class CheckinStatus { done, skip, failed };
enum class HabitFrequencyUnit { day, week, month };
enum class RepeatRule { none, daily, weekly, monthly, yearly };
enum class ReminderTargetType { planItem, todo, habit, project };
enum class PriorityDisplayMode { quadrant, abc };

// Name and code differ in case: toString gives "Quadrant.q1" but code gives "Q1", and
// fromCode("q1") finds nothing because the match is exact.
template <>
struct EnumTraits<Quadrant> {
    static constexpr std::string_view typeName = "Quadrant";
    static constexpr bool hasCodes = true, missingAllowed = true, storedAsValue = false;
    // The count must match the list. A larger count would leave a zeroed last entry, whose empty
    // code would make fromCode accept an empty text as q1.
    static constexpr std::array<EnumMember<Quadrant>, 4> entries{{
        {Quadrant::q1, "q1", "Q1"},
        {Quadrant::q2, "q2", "Q2"},
        {Quadrant::q3, "q3", "Q3"},
        {Quadrant::q4, "q4", "Q4"},
    }};
};

// Rank follows the list, so a is 0 and c is 2.
template <>
struct EnumTraits<PriorityAbc> {
    static constexpr std::string_view typeName = "PriorityAbc";
    static constexpr bool hasCodes = true, missingAllowed = true, storedAsValue = false;
    static constexpr std::array<EnumMember<PriorityAbc>, 3> entries{{
        {PriorityAbc::a, "a", "A"},
        {PriorityAbc::b, "b", "B"},
        {PriorityAbc::c, "c", "C"},
    }};
};

// With missingAllowed false, fromCode takes a plain string_view, so a caller holding an optional
// text must deal with the missing case first.
template <>
struct EnumTraits<TodoStatus> {
    static constexpr std::string_view typeName = "TodoStatus";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<TodoStatus>, 4> entries{{
        {TodoStatus::open, "open", "open"},
        {TodoStatus::done, "done", "done"},
        {TodoStatus::cancelled, "cancelled", "cancelled"},
        {TodoStatus::archived, "archived", "archived"},
    }};
};

template <>
struct EnumTraits<PlanStatus> {
    static constexpr std::string_view typeName = "PlanStatus";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<PlanStatus>, 4> entries{{
        {PlanStatus::pending, "pending", "pending"},
        {PlanStatus::done, "done", "done"},
        {PlanStatus::cancelled, "cancelled", "cancelled"},
        {PlanStatus::deferred, "deferred", "deferred"},
    }};
};

template <>
struct EnumTraits<CheckinStatus> {
    static constexpr std::string_view typeName = "CheckinStatus";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<CheckinStatus>, 3> entries{{
        {CheckinStatus::done, "done", "done"},
        {CheckinStatus::skip, "skip", "skip"},
        {CheckinStatus::failed, "failed", "failed"},
    }};
};

// A missing text and an unknown code both give none here, so a caller that must tell them apart
// has to look at the text itself.
template <>
struct EnumTraits<HabitFrequencyUnit> {
    static constexpr std::string_view typeName = "HabitFrequencyUnit";
    static constexpr bool hasCodes = true, missingAllowed = true, storedAsValue = false;
    static constexpr std::array<EnumMember<HabitFrequencyUnit>, 3> entries{{
        {HabitFrequencyUnit::day, "day", "day"},
        {HabitFrequencyUnit::week, "week", "week"},
        {HabitFrequencyUnit::month, "month", "month"},
    }};
};

// The member none is a real value with the code "none"; it is not the empty optional that fromCode
// returns for an unknown code.
template <>
struct EnumTraits<RepeatRule> {
    static constexpr std::string_view typeName = "RepeatRule";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<RepeatRule>, 5> entries{{
        {RepeatRule::none, "none", "none"},
        {RepeatRule::daily, "daily", "daily"},
        {RepeatRule::weekly, "weekly", "weekly"},
        {RepeatRule::monthly, "monthly", "monthly"},
        {RepeatRule::yearly, "yearly", "yearly"},
    }};
};

// planItem is stored as "plan_item", so text meant for storage must come from code(), not name();
// for the other three the two agree.
template <>
struct EnumTraits<ReminderTargetType> {
    static constexpr std::string_view typeName = "ReminderTargetType";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<ReminderTargetType>, 4> entries{{
        {ReminderTargetType::planItem, "planItem", "plan_item"},
        {ReminderTargetType::todo, "todo", "todo"},
        {ReminderTargetType::habit, "habit", "habit"},
        {ReminderTargetType::project, "project", "project"},
    }};
};

// Describes a display choice rather than a priority: the codes are "quadrant" and "abc", not the
// codes of the members of Quadrant or PriorityAbc.
template <>
struct EnumTraits<PriorityDisplayMode> {
    static constexpr std::string_view typeName = "PriorityDisplayMode";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<PriorityDisplayMode>, 2> entries{{
        {PriorityDisplayMode::quadrant, "quadrant", "quadrant"},
        {PriorityDisplayMode::abc, "abc", "abc"},
    }};
};

} // namespace zp
