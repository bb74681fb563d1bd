/*
 * Declares the day log's columns as one macro list that takes another macro and applies it to each
 * column, so the declarations here and the table spec in the source file are generated from the
 * same entries. Defaults are SQL literals, which is why the text ones carry their own single
 * quotes inside the C++ string. The mode default has to stay among the values its check constraint
 * allows, and the mood scores have no default, so a score left out is stored as NULL.
 */
#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// The journal of one calendar day: review texts, eight mood scores and the next action.
#define ZP_DAY_LOG_COLUMNS(X)                                              \
    X(REQ, TEXT, NOTNULL, id, "id")                                        \
    X(REQ, TEXT, NOTNULL, date, "date")                                    \
    X(OPT, TEXT, NOTNULL, mode, "mode", .withDefault("'full'"))            \
    X(OPT, TEXT, NOTNULL, learning, "learning", .withDefault("''"))        \
    X(OPT, TEXT, NOTNULL, good, "good", .withDefault("''"))                \
    X(OPT, TEXT, NOTNULL, improve, "improve", .withDefault("''"))          \
    X(OPT, TEXT, NOTNULL, controllable, "controllable", .withDefault("''")) \
    X(OPT, TEXT, NOTNULL, uncontrollable, "uncontrollable", .withDefault("''")) \
    X(OPT, TEXT, NOTNULL, nextAction, "next_action", .withDefault("''"))   \
    X(OPT, TEXT, NOTNULL, moodNote, "mood_note", .withDefault("''"))       \
    X(OPT, INTEGER, NULLABLE, mood1, "mood_1")                             \
    X(OPT, INTEGER, NULLABLE, mood2, "mood_2")                             \
    X(OPT, INTEGER, NULLABLE, mood3, "mood_3")                             \
    X(OPT, INTEGER, NULLABLE, mood4, "mood_4")                             \
    X(OPT, INTEGER, NULLABLE, mood5, "mood_5")                             \
    X(OPT, INTEGER, NULLABLE, mood6, "mood_6")                             \
    X(OPT, INTEGER, NULLABLE, mood7, "mood_7")                             \
    X(OPT, INTEGER, NULLABLE, mood8, "mood_8")                             \
    X(OPT, INTEGER, NOTNULL, moodFailed, "mood_failed", .withDefault("0")) \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

// Takes the same list as the spec definition, so a new column is added once, in the list above.
ZP_DECLARE_TABLE(DayLog, DayLogData, DayLogCompanion, ZP_DAY_LOG_COLUMNS)

extern const IndexSchema idxDayLogUpdatedAt;

} // namespace zp
