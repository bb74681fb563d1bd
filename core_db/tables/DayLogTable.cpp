/*
 * Defines the day log's table spec from the header's column list, adding the rules SQLite itself
 * enforces, and one index on the update time.
 */
#include "core_db/tables/DayLogTable.h"

namespace zp {

// The unique key allows one row per date. These checks cover value ranges, which slot validation
// does not look at: a mood of 0, 10 or NULL is accepted, 11 fails when the statement runs. Since
// tables are created with IF NOT EXISTS, editing a check leaves an existing table as it was.
ZP_DEFINE_TABLE_SPEC(DayLog, "day_log", ZP_DAY_LOG_COLUMNS,
                     "CONSTRAINT day_log_date_unique UNIQUE (date)",
                     "CONSTRAINT day_log_mode_check CHECK (mode IN ('full', 'minimal'))",
                     "CONSTRAINT day_log_mood_failed_check CHECK (mood_failed IN (0, 1))",
                     "CONSTRAINT day_log_mood_1_check CHECK (mood_1 IS NULL OR (mood_1 >= 0 AND mood_1 <= 10))",
                     "CONSTRAINT day_log_mood_2_check CHECK (mood_2 IS NULL OR (mood_2 >= 0 AND mood_2 <= 10))",
                     "CONSTRAINT day_log_mood_3_check CHECK (mood_3 IS NULL OR (mood_3 >= 0 AND mood_3 <= 10))",
                     "CONSTRAINT day_log_mood_4_check CHECK (mood_4 IS NULL OR (mood_4 >= 0 AND mood_4 <= 10))",
                     "CONSTRAINT day_log_mood_5_check CHECK (mood_5 IS NULL OR (mood_5 >= 0 AND mood_5 <= 10))",
                     "CONSTRAINT day_log_mood_6_check CHECK (mood_6 IS NULL OR (mood_6 >= 0 AND mood_6 <= 10))",
                     "CONSTRAINT day_log_mood_7_check CHECK (mood_7 IS NULL OR (mood_7 >= 0 AND mood_7 <= 10))",
                     "CONSTRAINT day_log_mood_8_check CHECK (mood_8 IS NULL OR (mood_8 >= 0 AND mood_8 <= 10))")

const IndexSchema idxDayLogUpdatedAt{"idx_day_log_updated_at", "CREATE INDEX idx_day_log_updated_at ON day_log (updated_at)"};

} // namespace zp
