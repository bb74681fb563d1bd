/*
 * Turns the habit column lists into table specs and adds the SQL those lists cannot carry: value
 * checks, unique keys, foreign keys and indexes. Check-ins and scores hang on a habit through
 * habit_id and go with it when its row is deleted. Constraint and index texts name the SQL columns
 * by hand, so a renamed column has to be changed here as well as in the list. The header must stay
 * included, since a const object at namespace scope is visible to other sources only through its
 * extern declaration.
 */
#include "core_db/tables/HabitTables.h"

namespace zp {

// Each check looks at one column: weekly_n may be NULL or 1 to 7, so 0 and 8 fail, but nothing
// ties it to the schedule type 'weekly_n'; writers must keep the two in step.
ZP_DEFINE_TABLE_SPEC(Habit, "habit", ZP_HABIT_COLUMNS,
                     "CONSTRAINT habit_type_check CHECK (type IN ('normal', 'count', 'avoid', 'checklist'))",
                     "CONSTRAINT habit_schedule_type_check CHECK (schedule_type IN ('daily', 'weekly_n', 'weekdays'))",
                     "CONSTRAINT habit_archived_check CHECK (archived IN (0, 1))",
                     "CONSTRAINT habit_target_count_check CHECK (target_count IS NULL OR target_count >= 0)",
                     "CONSTRAINT habit_weekly_n_check CHECK (weekly_n IS NULL OR weekly_n BETWEEN 1 AND 7)")

ZP_DEFINE_TABLE_SPEC(HabitCheckin, "habit_checkin", ZP_HABIT_CHECKIN_COLUMNS,
                     "CONSTRAINT habit_checkin_status_check CHECK (status IN ('done', 'skip', 'failed'))",
                     "CONSTRAINT habit_checkin_pair_unique UNIQUE (habit_id, date)",
                     "CONSTRAINT habit_checkin_habit_fk FOREIGN KEY (habit_id) REFERENCES habit (id) ON DELETE CASCADE")

ZP_DEFINE_TABLE_SPEC(HabitScore, "habit_score", ZP_HABIT_SCORE_COLUMNS,
                     "CONSTRAINT habit_score_pair_unique UNIQUE (habit_id, date)",
                     "CONSTRAINT habit_score_habit_fk FOREIGN KEY (habit_id) REFERENCES habit (id) ON DELETE CASCADE")

const IndexSchema idxHabitArchived{"idx_habit_archived", "CREATE INDEX idx_habit_archived ON habit (archived)"};
const IndexSchema idxHabitUpdatedAt{"idx_habit_updated_at", "CREATE INDEX idx_habit_updated_at ON habit (updated_at)"};
const IndexSchema idxHabitCheckinDate{"idx_habit_checkin_date",
                                    "CREATE INDEX idx_habit_checkin_date ON habit_checkin (date)"};
const IndexSchema idxHabitCheckinUpdatedAt{"idx_habit_checkin_updated_at",
                                         "CREATE INDEX idx_habit_checkin_updated_at ON habit_checkin (updated_at)"};
const IndexSchema idxHabitScoreHabitDate{"idx_habit_score_habit_date",
                                       "CREATE INDEX idx_habit_score_habit_date ON habit_score (habit_id, date)"};
// Only queries that themselves ask for deleted_at IS NULL can use this partial index. With date
// first, a week is one unbroken run of entries; a sum that starts reading another column would
// need it added here to stay off the table.
const IndexSchema zpHabitCheckinLiveDay{
    "zp_habit_checkin_live_day",
    "CREATE INDEX zp_habit_checkin_live_day ON habit_checkin (date, habit_id, status, value, deleted_at) WHERE deleted_at IS NULL"};

} // namespace zp
