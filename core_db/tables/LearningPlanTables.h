/*
 * Lists the columns of study plans and their day-by-day sessions once, and generates the record
 * types from those lists; the matching source file expands the same lists into the table specs. A
 * session points to its plan by plan_id and to a section by section_id, both plain text values the
 * database does not verify. Entries marked REQ have neither a default nor NULL to fall back on, so
 * an insert must supply them.
 */
#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// Study plans over the learning catalogue and the sections they place on days; local to
// this device like the catalogue, and linked by value only.

// weekday_mask: bit (ISO weekday - 1), Monday = bit 0. The reminder columns came later.
#define ZP_LEARNING_PLAN_COLUMNS(X)                                            \
    X(REQ, TEXT, NOTNULL, id, "id")                                            \
    X(REQ, TEXT, NOTNULL, materialId, "material_id")                           \
    X(REQ, INTEGER, NOTNULL, weekdayMask, "weekday_mask")                      \
    X(REQ, INTEGER, NOTNULL, dailyMinutes, "daily_minutes")                    \
    X(REQ, TEXT, NOTNULL, startDay, "start_day")                               \
    X(REQ, TEXT, NOTNULL, status, "status")                                    \
    X(REQ, INTEGER, NOTNULL, createdAt, "created_at")                          \
    X(REQ, INTEGER, NOTNULL, updatedAt, "updated_at")                          \
    X(OPT, INTEGER, NOTNULL, notifyPc, "notify_pc", .withDefault("0"))         \
    X(OPT, INTEGER, NOTNULL, notifyMobile, "notify_mobile", .withDefault("0")) \
    X(OPT, INTEGER, NULLABLE, remindMinute, "remind_minute")

// The list macro has to be defined above this line, because it is expanded here. A plan for
// Monday, Wednesday and Friday stores weekday_mask 1 + 4 + 16 = 21. Status has no default, so
// every insert must name one of the words the table check accepts.
ZP_DECLARE_TABLE(LearningPlan, LearningPlanData, LearningPlanCompanion, ZP_LEARNING_PLAN_COLUMNS)

#define ZP_LEARNING_SESSION_COLUMNS(X)                                         \
    X(REQ, TEXT, NOTNULL, id, "id")                                            \
    X(REQ, TEXT, NOTNULL, planId, "plan_id")                                   \
    X(REQ, TEXT, NOTNULL, day, "day")                                          \
    X(REQ, TEXT, NOTNULL, sectionId, "section_id")                             \
    X(REQ, INTEGER, NOTNULL, minutes, "minutes")                               \
    X(REQ, INTEGER, NOTNULL, sortOrder, "sort_order")                          \
    X(REQ, TEXT, NOTNULL, status, "status")                                    \
    X(OPT, INTEGER, NULLABLE, completedAt, "completed_at")                     \
    X(REQ, INTEGER, NOTNULL, createdAt, "created_at")                          \
    X(REQ, INTEGER, NOTNULL, updatedAt, "updated_at")

ZP_DECLARE_TABLE(LearningSession, LearningSessionData, LearningSessionCompanion, ZP_LEARNING_SESSION_COLUMNS)

extern const IndexSchema idxLearningPlanStatus;
extern const IndexSchema idxLearningSessionPlanDay;
extern const IndexSchema idxLearningSessionDayStatus;

} // namespace zp
