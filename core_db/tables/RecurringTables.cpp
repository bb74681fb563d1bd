/*
 * Builds the specs and indexes of recurring tasks and of the dates on which they were put into a
 * plan. The unique key on task and date is what stops a repeated run from recording the same day
 * twice.
 */
#include "core_db/tables/RecurringTables.h"

namespace zp {

// Unlike a learning plan, a recurring task may have mask 0, which picks no weekday. A start of
// 1439 is 23 * 60 + 59, the last minute of a day, and a duration may reach 1440, a whole day. The
// two are checked apart, so a task starting at 1439 and lasting 30 minutes is accepted and runs
// past midnight.
ZP_DEFINE_TABLE_SPEC(RecurringTask, "recurring_task", ZP_RECURRING_TASK_COLUMNS,
                     "CONSTRAINT recurring_task_weekday_mask_check CHECK (weekday_mask BETWEEN 0 AND 127)",
                     "CONSTRAINT recurring_task_start_minute_check CHECK (start_minute BETWEEN 0 AND 1439)",
                     "CONSTRAINT recurring_task_duration_check CHECK (duration_minutes BETWEEN 0 AND 1440)",
                     "CONSTRAINT recurring_task_active_check CHECK (active IN (0, 1))")

ZP_DEFINE_TABLE_SPEC(RecurringOccurrence, "recurring_occurrence", ZP_RECURRING_OCCURRENCE_COLUMNS,
                     "CONSTRAINT recurring_occurrence_task_date_unique UNIQUE (task_id, date)",
                     "CONSTRAINT recurring_occurrence_task_fk FOREIGN KEY (task_id) REFERENCES recurring_task (id) ON DELETE CASCADE",
                     "CONSTRAINT recurring_occurrence_plan_item_fk FOREIGN KEY (plan_item_id) REFERENCES plan_item (id) ON DELETE SET NULL")

const IndexSchema idxRecurringTaskActive{"idx_recurring_task_active",
                                       "CREATE INDEX idx_recurring_task_active ON recurring_task (active)"};
const IndexSchema idxRecurringTaskUpdatedAt{"idx_recurring_task_updated_at",
                                          "CREATE INDEX idx_recurring_task_updated_at ON recurring_task (updated_at)"};
const IndexSchema idxRecurringOccurrenceDate{"idx_recurring_occurrence_date",
                                           "CREATE INDEX idx_recurring_occurrence_date ON recurring_occurrence (date)"};
const IndexSchema idxRecurringOccurrenceUpdatedAt{
    "idx_recurring_occurrence_updated_at", "CREATE INDEX idx_recurring_occurrence_updated_at ON recurring_occurrence (updated_at)"};

} // namespace zp
