#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// A habit the user keeps: its kind, schedule and optional frequency goal; synced.
// The frequency columns came later than the synced-row columns and stay after them.
#define ZP_HABIT_COLUMNS(X)                                                        \
    X(REQ, TEXT, NOTNULL, id, "id")                                                \
    X(REQ, TEXT, NOTNULL, name, "name")                                            \
    X(OPT, TEXT, NOTNULL, description, "description", .withDefault("''"))          \
    X(OPT, TEXT, NOTNULL, type, "type", .withDefault("'normal'"))                  \
    X(OPT, REAL, NULLABLE, targetCount, "target_count")                            \
    X(OPT, TEXT, NOTNULL, targetUnit, "target_unit", .withDefault("''"))           \
    X(OPT, TEXT, NOTNULL, scheduleType, "schedule_type", .withDefault("'daily'"))  \
    X(OPT, INTEGER, NULLABLE, weeklyN, "weekly_n")                                 \
    X(OPT, TEXT, NOTNULL, weekdays, "weekdays", .withDefault("''"))                \
    X(OPT, TEXT, NOTNULL, checklistJson, "checklist_json", .withDefault("'[]'"))   \
    X(OPT, TEXT, NOTNULL, domain, "domain", .withDefault("''"))                    \
    X(REQ, TEXT, NOTNULL, startDate, "start_date")                                 \
    X(OPT, INTEGER, NOTNULL, archived, "archived", .withDefault("0"))              \
    X(OPT, TEXT, NULLABLE, pausedUntil, "paused_until")                            \
    ZP_SYNCED_ROW_COLUMNS(X, "1")                                                  \
    X(OPT, TEXT, NULLABLE, frequencyUnit, "frequency_unit")                        \
    X(OPT, INTEGER, NULLABLE, frequencyTimes, "frequency_times")

ZP_DECLARE_TABLE(Habit, HabitData, HabitCompanion, ZP_HABIT_COLUMNS)

// One habit's check-in on one date; synced. The SQL default of value serves inserts by
// plain SQL (the sync engine's), the client default those through the table layer.
#define ZP_HABIT_CHECKIN_COLUMNS(X)                                                              \
    X(REQ, TEXT, NOTNULL, id, "id")                                                              \
    X(REQ, TEXT, NOTNULL, habitId, "habit_id", .withInline("REFERENCES habit (id) ON DELETE CASCADE")) \
    X(REQ, TEXT, NOTNULL, date, "date")                                                          \
    X(OPT, REAL, NOTNULL, value, "value", .withCustomSql("NOT NULL DEFAULT 1")                   \
                                              .withClientDefault(SqlValue(1.0)))                 \
    X(OPT, TEXT, NOTNULL, status, "status", .withDefault("'done'"))                              \
    X(OPT, TEXT, NOTNULL, note, "note", .withDefault("''"))                                      \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

ZP_DECLARE_TABLE(HabitCheckin, HabitCheckinData, HabitCheckinCompanion, ZP_HABIT_CHECKIN_COLUMNS)

// Score and streaks of a habit on a date; kept in the schema, written by nothing yet.
#define ZP_HABIT_SCORE_COLUMNS(X)                                                                \
    X(REQ, TEXT, NOTNULL, id, "id")                                                              \
    X(REQ, TEXT, NOTNULL, habitId, "habit_id", .withInline("REFERENCES habit (id) ON DELETE CASCADE")) \
    X(REQ, TEXT, NOTNULL, date, "date")                                                          \
    X(OPT, REAL, NOTNULL, score, "score", .withCustomSql("NOT NULL DEFAULT 0")                   \
                                              .withClientDefault(SqlValue(0.0)))                 \
    X(OPT, INTEGER, NOTNULL, streak, "streak", .withDefault("0"))                                \
    X(OPT, INTEGER, NOTNULL, longestStreak, "longest_streak", .withDefault("0"))                 \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

ZP_DECLARE_TABLE(HabitScore, HabitScoreData, HabitScoreCompanion, ZP_HABIT_SCORE_COLUMNS)

extern const IndexSchema idxHabitArchived;
extern const IndexSchema idxHabitUpdatedAt;
extern const IndexSchema idxHabitCheckinDate;
extern const IndexSchema idxHabitCheckinUpdatedAt;
extern const IndexSchema idxHabitScoreHabitDate;
// Our own: the live check-ins by day with every column the day's and week's sums read
// (deleted_at too, always NULL here, so the planner reads the index alone).
extern const IndexSchema zpHabitCheckinLiveDay;

} // namespace zp
