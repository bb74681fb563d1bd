/*
 * Lists the columns of recurring tasks and their occurrences and generates the record types. A
 * task holds the rule, made of weekdays, start minute, duration and optional first and last dates;
 * an occurrence records one date for that task and, where there is one, the plan item made for it.
 * Deleting the task's row removes its occurrences, but the plan items they point to stay.
 */
#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// A task that falls on chosen weekdays and is put into each such day's plan.
#define ZP_RECURRING_TASK_COLUMNS(X)                                                    \
    X(REQ, TEXT, NOTNULL, id, "id")                                                     \
    X(REQ, TEXT, NOTNULL, title, "title")                                               \
    X(OPT, TEXT, NOTNULL, note, "note", .withDefault("''"))                             \
    X(REQ, INTEGER, NOTNULL, weekdayMask, "weekday_mask")                               \
    X(REQ, INTEGER, NOTNULL, startMinute, "start_minute")                               \
    X(OPT, INTEGER, NOTNULL, durationMinutes, "duration_minutes", .withDefault("30"))   \
    X(OPT, INTEGER, NOTNULL, active, "active", .withDefault("1"))                       \
    ZP_SYNCED_ROW_COLUMNS(X, "1")                                                       \
    X(OPT, TEXT, NULLABLE, startDate, "start_date")                                     \
    X(OPT, TEXT, NULLABLE, endDate, "end_date")                                         \
    X(OPT, INTEGER, NOTNULL, notifyPc, "notify_pc", .withDefault("0"))                  \
    X(OPT, INTEGER, NOTNULL, notifyMobile, "notify_mobile", .withDefault("0"))

// One date on which a recurring task was put into the plan.
#define ZP_RECURRING_OCCURRENCE_COLUMNS(X)                                                                  \
    X(REQ, TEXT, NOTNULL, id, "id")                                                                         \
    X(REQ, TEXT, NOTNULL, taskId, "task_id", .withInline("REFERENCES recurring_task (id) ON DELETE CASCADE")) \
    X(REQ, TEXT, NOTNULL, date, "date")                                                                     \
    X(OPT, TEXT, NULLABLE, planItemId, "plan_item_id", .withInline("REFERENCES plan_item (id) ON DELETE SET NULL")) \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

// When a plan item's row is deleted, its occurrence remains with plan_item_id NULL. The date
// therefore still counts as used, and a second insert for the same task and date fails on the
// unique key; a NULL link must not be read as a day not yet handled.
ZP_DECLARE_TABLE(RecurringTask, RecurringTaskData, RecurringTaskCompanion, ZP_RECURRING_TASK_COLUMNS)
ZP_DECLARE_TABLE(RecurringOccurrence, RecurringOccurrenceData, RecurringOccurrenceCompanion,
                 ZP_RECURRING_OCCURRENCE_COLUMNS)

extern const IndexSchema idxRecurringTaskActive;
extern const IndexSchema idxRecurringTaskUpdatedAt;
extern const IndexSchema idxRecurringOccurrenceDate;
extern const IndexSchema idxRecurringOccurrenceUpdatedAt;

} // namespace zp
