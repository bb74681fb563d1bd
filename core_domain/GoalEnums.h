/*
 * Defines the closed sets of values that goals, goal links and goal periods are built from, and
 * gives each enum a compile-time EnumTraits table. A table row ties an enumerator to its text name
 * and, where hasCodes is true, to a separate code string. Goal and GoalLink print these codes
 * through code(), while GoalPeriod switches on its unit directly. An enum and its table are edited
 * together: a new enumerator needs a row and a larger array size.
 */
#pragma once

#include "core_domain/EnumTraits.h"

namespace zp {

// Goal::Fields value-initialises its kind, so the first enumerator, blueprint, is what a caller
// gets by leaving the field out. Putting another one first would change that default silently.
enum class GoalKind { blueprint, brand, yearly, monthly, weekly };
// A status left out of Goal::Fields is draft. Goal::create accepts an archivedAt only together
// with done, so cancelled goals cannot carry one.
enum class GoalStatus { draft, active, done, cancelled };
// Stored as the integer. "long" and "short" are keywords and Windows headers define "near"
// away, hence the trailing underscores; the text names stay "long", "short", "near".
enum class GoalHorizon { ultimate = 1, long_ = 2, mid = 3, short_ = 4, near_ = 5 };
enum class GoalFacet { statement, word, audience, promise, cost, evidence, contrast, strength, errc, identity };
// For goal, GoalLink::create also compares the target id with the link's own goalId; the other
// types skip that check.
enum class GoalTargetType { todo, planItem, project, increment, habit, goal };
// serves comes first and is therefore the relation of a GoalLink::Fields that sets none.
enum class GoalRelation { serves, derives, tracks, references };
enum class GoalPeriodUnit { year, month, week };
// The optional goal fields; an update names the ones it empties.
enum class GoalField {
    // These match the optional members of Goal::Fields except archivedAt, which is optional there
    // but has no enumerator here.
    note, keywords, parentId, domain, horizon, facet, periodEnd, dueDate, quadrant, priorityAbc,
    selfScore, reviewNote, improveNote,
};

template <>
struct EnumTraits<GoalKind> {
    static constexpr std::string_view typeName = "GoalKind";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    // The array size must follow the row count. Too many rows fail to compile, but too few leave
    // value-initialised rows at the end, which would repeat blueprint with empty strings.
    static constexpr std::array<EnumMember<GoalKind>, 5> entries{{
        {GoalKind::blueprint, "blueprint", "blueprint"},
        {GoalKind::brand, "brand", "brand"},
        {GoalKind::yearly, "yearly", "yearly"},
        {GoalKind::monthly, "monthly", "monthly"},
        {GoalKind::weekly, "weekly", "weekly"},
    }};
};

template <>
struct EnumTraits<GoalStatus> {
    static constexpr std::string_view typeName = "GoalStatus";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<GoalStatus>, 4> entries{{
        {GoalStatus::draft, "draft", "draft"},
        {GoalStatus::active, "active", "active"},
        {GoalStatus::done, "done", "done"},
        {GoalStatus::cancelled, "cancelled", "cancelled"},
    }};
};

template <>
struct EnumTraits<GoalHorizon> {
    static constexpr std::string_view typeName = "GoalHorizon";
    // The horizon is kept as its number, 1 to 5, so the rows carry no code and the enumerator
    // values must not be renumbered. A missing value is allowed, in line with the optional horizon
    // of Goal.
    static constexpr bool hasCodes = false, missingAllowed = true, storedAsValue = true;
    static constexpr std::array<EnumMember<GoalHorizon>, 5> entries{{
        {GoalHorizon::ultimate, "ultimate", {}},
        {GoalHorizon::long_, "long", {}},
        {GoalHorizon::mid, "mid", {}},
        {GoalHorizon::short_, "short", {}},
        {GoalHorizon::near_, "near", {}},
    }};
};

template <>
struct EnumTraits<GoalFacet> {
    static constexpr std::string_view typeName = "GoalFacet";
    // The facet is optional in Goal, hence missingAllowed; kind and status are not optional there
    // and their tables say false.
    static constexpr bool hasCodes = true, missingAllowed = true, storedAsValue = false;
    static constexpr std::array<EnumMember<GoalFacet>, 10> entries{{
        {GoalFacet::statement, "statement", "statement"},
        {GoalFacet::word, "word", "word"},
        {GoalFacet::audience, "audience", "audience"},
        {GoalFacet::promise, "promise", "promise"},
        {GoalFacet::cost, "cost", "cost"},
        {GoalFacet::evidence, "evidence", "evidence"},
        {GoalFacet::contrast, "contrast", "contrast"},
        {GoalFacet::strength, "strength", "strength"},
        {GoalFacet::errc, "errc", "errc"},
        {GoalFacet::identity, "identity", "identity"},
    }};
};

template <>
struct EnumTraits<GoalTargetType> {
    static constexpr std::string_view typeName = "GoalTargetType";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    // planItem is the one row in these tables whose code differs from its name: "planItem" is the
    // name and "plan_item" the code, so the two strings cannot be swapped.
    static constexpr std::array<EnumMember<GoalTargetType>, 6> entries{{
        {GoalTargetType::todo, "todo", "todo"},
        {GoalTargetType::planItem, "planItem", "plan_item"},
        {GoalTargetType::project, "project", "project"},
        {GoalTargetType::increment, "increment", "increment"},
        {GoalTargetType::habit, "habit", "habit"},
        {GoalTargetType::goal, "goal", "goal"},
    }};
};

template <>
struct EnumTraits<GoalRelation> {
    static constexpr std::string_view typeName = "GoalRelation";
    static constexpr bool hasCodes = true, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<GoalRelation>, 4> entries{{
        {GoalRelation::serves, "serves", "serves"},
        {GoalRelation::derives, "derives", "derives"},
        {GoalRelation::tracks, "tracks", "tracks"},
        {GoalRelation::references, "references", "references"},
    }};
};

template <>
struct EnumTraits<GoalPeriodUnit> {
    static constexpr std::string_view typeName = "GoalPeriodUnit";
    // No codes here: GoalPeriod tells its units apart in its labels by shape, as in "2025",
    // "2025-03" and "2025-W07".
    static constexpr bool hasCodes = false, missingAllowed = false, storedAsValue = false;
    static constexpr std::array<EnumMember<GoalPeriodUnit>, 3> entries{{
        {GoalPeriodUnit::year, "year", {}},
        {GoalPeriodUnit::month, "month", {}},
        {GoalPeriodUnit::week, "week", {}},
    }};
};

template <>
struct EnumTraits<GoalField> {
    static constexpr std::string_view typeName = "GoalField";
    static constexpr bool hasCodes = false, missingAllowed = false, storedAsValue = false;
    // The rows have names only, spelled like the members of Goal::Fields. A field added to the
    // enum needs its row here and the size 13 raised.
    static constexpr std::array<EnumMember<GoalField>, 13> entries{{
        {GoalField::note, "note", {}},
        {GoalField::keywords, "keywords", {}},
        {GoalField::parentId, "parentId", {}},
        {GoalField::domain, "domain", {}},
        {GoalField::horizon, "horizon", {}},
        {GoalField::facet, "facet", {}},
        {GoalField::periodEnd, "periodEnd", {}},
        {GoalField::dueDate, "dueDate", {}},
        {GoalField::quadrant, "quadrant", {}},
        {GoalField::priorityAbc, "priorityAbc", {}},
        {GoalField::selfScore, "selfScore", {}},
        {GoalField::reviewNote, "reviewNote", {}},
        {GoalField::improveNote, "improveNote", {}},
    }};
};

} // namespace zp
