#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// A goal of the planner: blueprint, positioning, year, month or week; synced.
// Period instants are milliseconds; period_start 0 means no period, period_end NULL open.
#define ZP_GOAL_COLUMNS(X)                                                     \
    X(REQ, TEXT, NOTNULL, id, "id")                                            \
    X(REQ, TEXT, NOTNULL, kind, "kind")                                        \
    X(REQ, TEXT, NOTNULL, title, "title")                                      \
    X(OPT, TEXT, NULLABLE, note, "note")                                       \
    X(OPT, TEXT, NULLABLE, keywords, "keywords")                               \
    X(OPT, TEXT, NULLABLE, parentId, "parent_id")                              \
    X(OPT, TEXT, NULLABLE, domain, "domain")                                   \
    X(OPT, INTEGER, NULLABLE, horizon, "horizon")                              \
    X(OPT, TEXT, NULLABLE, facet, "facet")                                     \
    X(OPT, INTEGER, NOTNULL, periodStart, "period_start", .withDefault("0"))   \
    X(OPT, INTEGER, NULLABLE, periodEnd, "period_end")                         \
    X(OPT, INTEGER, NULLABLE, dueDate, "due_date")                             \
    X(OPT, INTEGER, NULLABLE, quadrant, "quadrant")                            \
    X(OPT, TEXT, NULLABLE, priorityAbc, "priority_abc")                        \
    X(OPT, TEXT, NOTNULL, status, "status", .withDefault("'active'"))          \
    X(OPT, INTEGER, NULLABLE, selfScore, "self_score")                         \
    X(OPT, TEXT, NULLABLE, reviewNote, "review_note")                          \
    X(OPT, TEXT, NULLABLE, improveNote, "improve_note")                        \
    X(OPT, INTEGER, NULLABLE, archivedAt, "archived_at")                       \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

ZP_DECLARE_TABLE(Goal, GoalData, GoalCompanion, ZP_GOAL_COLUMNS)

// A directed link from a goal to a todo, plan item, project, increment, habit or goal;
// synced. The ids are kept by value only: no foreign keys.
#define ZP_GOAL_LINK_COLUMNS(X)                                                \
    X(REQ, TEXT, NOTNULL, id, "id")                                            \
    X(REQ, TEXT, NOTNULL, goalId, "goal_id")                                   \
    X(REQ, TEXT, NOTNULL, targetType, "target_type")                           \
    X(REQ, TEXT, NOTNULL, targetId, "target_id")                               \
    X(OPT, TEXT, NOTNULL, relation, "relation", .withDefault("'serves'"))      \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

ZP_DECLARE_TABLE(GoalLink, GoalLinkData, GoalLinkCompanion, ZP_GOAL_LINK_COLUMNS)

extern const IndexSchema idxGoalKindPeriod;
extern const IndexSchema idxGoalParent;
extern const IndexSchema idxGoalDomain;
extern const IndexSchema idxGoalLinkGoal;
extern const IndexSchema idxGoalLinkTarget;
// Our own: the open goals of a kind.
extern const IndexSchema zpGoalOpenKind;
// Our own: the open goals of a kind, oldest first, with their titles.
extern const IndexSchema zpGoalOpenOrder;

} // namespace zp
