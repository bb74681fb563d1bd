/*
 * Lists the columns of a reminder and generates its record types; the target is found by
 * target_type and target_id together, since the id alone does not say which table it belongs to.
 */
#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// When to remind of a plan item, and on which devices.
#define ZP_REMINDER_COLUMNS(X)                                                   \
    X(REQ, TEXT, NOTNULL, id, "id")                                              \
    X(REQ, TEXT, NOTNULL, targetType, "target_type")                             \
    X(REQ, TEXT, NOTNULL, targetId, "target_id")                                 \
    X(REQ, INTEGER, NOTNULL, remindAt, "remind_at")                              \
    X(OPT, TEXT, NOTNULL, repeatRule, "repeat_rule", .withDefault("'none'"))     \
    X(OPT, TEXT, NOTNULL, repeatDetail, "repeat_detail", .withDefault("''"))     \
    X(OPT, INTEGER, NOTNULL, enabled, "enabled", .withDefault("1"))              \
    X(OPT, INTEGER, NULLABLE, lastFiredAt, "last_fired_at")                      \
    ZP_SYNCED_ROW_COLUMNS(X, "1")                                                \
    X(OPT, INTEGER, NOTNULL, notifyPc, "notify_pc", .withDefault("0"))           \
    X(OPT, INTEGER, NOTNULL, notifyMobile, "notify_mobile", .withDefault("0"))

// A row built from the defaults is enabled but has both notify flags at 0, so an insert must set
// the devices it wants. last_fired_at can be NULL and needs handling before it is compared with a
// time.
ZP_DECLARE_TABLE(Reminder, ReminderData, ReminderCompanion, ZP_REMINDER_COLUMNS)

extern const IndexSchema idxReminderTarget;
extern const IndexSchema idxReminderRemindAt;
extern const IndexSchema idxReminderEnabled;

} // namespace zp
