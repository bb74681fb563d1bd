#pragma once

#include "core_data/stores/GoalStore.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zp {

// The calendar a goal's period days are read in. Year, month and week periods are UTC
// instants, so their days are UTC days; blueprint and brand goals use local days.
enum class GoalDayZone { utc, local };

struct GoalPeriodResult {
    std::int64_t startMillis = 0; // 0: no start
    std::optional<std::int64_t> endMillis;
    bool operator==(const GoalPeriodResult&) const = default;
};

enum class GoalSplitTarget { blueprint, yearly, todo };

struct GoalSplitResult {
    std::vector<QString> titles; // trimmed, never empty
    GoalSplitTarget target = GoalSplitTarget::blueprint;
    bool operator==(const GoalSplitResult&) const = default;
};

// What the goal form opens with. An existing goal reads its days in the zone of its kind; a
// new goal in newGoalZone.
struct GoalFormRequest {
    std::optional<GoalRow> existing;
    QString domainKey;
    GoalHorizon horizon = GoalHorizon::ultimate;
    bool compact = false;
    std::optional<QDateTime> initialPeriodStart;
    std::optional<QDateTime> initialPeriodEnd;
    GoalDayZone newGoalZone = GoalDayZone::local;
};

struct GoalFormResult {
    QString title; // as typed
    QString note;
    QString keywords; // passed through
    QString domain;   // a life-domain key or ""
    GoalHorizon horizon = GoalHorizon::ultimate;
    std::optional<std::int64_t> dueDate; // passed through
    std::optional<QString> category;     // a category key, "custom:" + name, or none
    std::optional<QDateTime> periodStart; // in the form's day zone
    std::optional<QDateTime> periodEnd;
    bool operator==(const GoalFormResult&) const = default;
};

} // namespace zp
