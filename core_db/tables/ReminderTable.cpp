/*
 * Builds the spec and indexes of reminders, limiting target types, repeat rules and the 0 or 1
 * flags to known values.
 */
#include "core_db/tables/ReminderTable.h"

namespace zp {

// target_id can point into any of four tables, which a single foreign key cannot express, so
// deleting a target leaves its reminders for the caller to remove.
ZP_DEFINE_TABLE_SPEC(Reminder, "reminder", ZP_REMINDER_COLUMNS,
                     "CONSTRAINT reminder_target_type_check CHECK (target_type IN ('plan_item', 'todo', 'habit', 'project'))",
                     "CONSTRAINT reminder_repeat_rule_check CHECK (repeat_rule IN ('none', 'daily', 'weekly', 'monthly', 'yearly'))",
                     "CONSTRAINT reminder_enabled_check CHECK (enabled IN (0, 1))",
                     "CONSTRAINT reminder_notify_pc_check CHECK (notify_pc IN (0, 1))",
                     "CONSTRAINT reminder_notify_mobile_check CHECK (notify_mobile IN (0, 1))")

const IndexSchema idxReminderTarget{"idx_reminder_target",
                                  "CREATE INDEX idx_reminder_target ON reminder (target_type, target_id)"};
const IndexSchema idxReminderRemindAt{"idx_reminder_remind_at", "CREATE INDEX idx_reminder_remind_at ON reminder (remind_at)"};
// With enabled fixed to 1, the reminders up to a given time form one run of entries.
const IndexSchema idxReminderEnabled{"idx_reminder_enabled",
                                   "CREATE INDEX idx_reminder_enabled ON reminder (enabled, remind_at)"};

} // namespace zp
