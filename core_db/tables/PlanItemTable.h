#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// One entry of a day's plan, placed on the time grid or not.
#define ZP_PLAN_ITEM_COLUMNS(X)                                                                           \
    X(REQ, TEXT, NOTNULL, id, "id")                                                                       \
    X(REQ, TEXT, NOTNULL, date, "date")                                                                   \
    X(REQ, TEXT, NOTNULL, title, "title")                                                                 \
    X(OPT, TEXT, NOTNULL, detail, "detail", .withDefault("''"))                                           \
    X(OPT, TEXT, NOTNULL, sourceType, "source_type", .withDefault("'manual'"))                            \
    X(OPT, TEXT, NULLABLE, sourceId, "source_id")                                                         \
    X(OPT, TEXT, NULLABLE, sourceTodoId, "source_todo_id", .withInline("REFERENCES todo (id) ON DELETE SET NULL")) \
    X(OPT, TEXT, NULLABLE, quadrant, "quadrant")                                                          \
    X(OPT, TEXT, NULLABLE, priorityAbc, "priority_abc")                                                   \
    X(OPT, TEXT, NOTNULL, domain, "domain", .withDefault("''"))                                           \
    X(OPT, INTEGER, NULLABLE, estMinutes, "est_minutes")                                                  \
    X(OPT, INTEGER, NULLABLE, plannedStart, "planned_start")                                              \
    X(OPT, INTEGER, NULLABLE, plannedEnd, "planned_end")                                                  \
    X(OPT, TEXT, NOTNULL, status, "status", .withDefault("'pending'"))                                    \
    X(OPT, INTEGER, NULLABLE, doneAt, "done_at")                                                          \
    X(OPT, TEXT, NOTNULL, resultNote, "result_note", .withDefault("''"))                                  \
    X(OPT, INTEGER, NOTNULL, isHabitRef, "is_habit_ref", .withDefault("0"))                               \
    ZP_SYNCED_ROW_COLUMNS(X, "1")                                                                         \
    X(OPT, TEXT, NULLABLE, originRef, "origin_ref")

// The planned times, the estimate, the quadrant and the priority can all be NULL, so code that
// reads an entry must handle each being absent, and one of the two times may be set without the
// other. Status and done_at are separate columns with no check between them; whoever changes one
// has to keep the other right.
ZP_DECLARE_TABLE(PlanItem, PlanItemData, PlanItemCompanion, ZP_PLAN_ITEM_COLUMNS)

extern const IndexSchema idxPlanItemDate;
extern const IndexSchema idxPlanItemDateStatus;
extern const IndexSchema idxPlanItemSourceTodo;
extern const IndexSchema idxPlanItemSource;
extern const IndexSchema idxPlanItemUpdatedAt;

} // namespace zp
