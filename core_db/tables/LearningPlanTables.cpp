/*
 * Builds the specs and indexes of the study plans and their sessions. The checks guard the weekday
 * mask and the status words, but no foreign key joins a session to its plan, so code that deletes
 * a plan must also delete the sessions.
 */
#include "core_db/tables/LearningPlanTables.h"

namespace zp {

// A plan needs at least one weekday: mask 0 is refused, 127 (all seven bits) is the largest
// allowed. A session's unique key lets a section return on another day of the same plan but not
// twice on one day.
ZP_DEFINE_TABLE_SPEC(LearningPlan, "learning_plan", ZP_LEARNING_PLAN_COLUMNS,
                     "CONSTRAINT learning_plan_weekday_mask_check CHECK (weekday_mask BETWEEN 1 AND 127)",
                     "CONSTRAINT learning_plan_status_check CHECK (status IN ('active','paused','done','archived'))")

ZP_DEFINE_TABLE_SPEC(LearningSession, "learning_session", ZP_LEARNING_SESSION_COLUMNS,
                     "CONSTRAINT learning_session_status_check CHECK (status IN ('planned','done','skipped'))",
                     "CONSTRAINT learning_session_slot_unique UNIQUE (plan_id, day, section_id)")

const IndexSchema idxLearningPlanStatus{"idx_learning_plan_status",
                                      "CREATE INDEX idx_learning_plan_status ON learning_plan (status, material_id)"};
const IndexSchema idxLearningSessionPlanDay{
    "idx_learning_session_plan_day", "CREATE INDEX idx_learning_session_plan_day ON learning_session (plan_id, day)"};
const IndexSchema idxLearningSessionDayStatus{
    "idx_learning_session_day_status", "CREATE INDEX idx_learning_session_day_status ON learning_session (day, status)"};

} // namespace zp
