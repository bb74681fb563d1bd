/*
 * Builds the spec and indexes of the day plan's entries. Most checks limit a column to fixed words
 * or to NULL; no check compares planned_start with planned_end, so their order is up to the
 * writer.
 */
#include "core_db/tables/PlanItemTable.h"

namespace zp {

ZP_DEFINE_TABLE_SPEC(PlanItem, "plan_item", ZP_PLAN_ITEM_COLUMNS,
                     "CONSTRAINT plan_item_source_type_check CHECK (source_type IN ('manual', 'todo', 'habit', 'project', 'increment'))",
                     "CONSTRAINT plan_item_quadrant_check CHECK (quadrant IS NULL OR quadrant IN ('Q1', 'Q2', 'Q3', 'Q4'))",
                     "CONSTRAINT plan_item_priority_abc_check CHECK (priority_abc IS NULL OR priority_abc IN ('A', 'B', 'C'))",
                     "CONSTRAINT plan_item_status_check CHECK (status IN ('pending', 'done', 'cancelled', 'deferred'))",
                     "CONSTRAINT plan_item_is_habit_ref_check CHECK (is_habit_ref IN (0, 1))",
                     "CONSTRAINT plan_item_est_minutes_check CHECK (est_minutes IS NULL OR est_minutes >= 0)",
                     "CONSTRAINT plan_item_source_todo_fk FOREIGN KEY (source_todo_id) REFERENCES todo (id) ON DELETE SET NULL")

const IndexSchema idxPlanItemDate{"idx_plan_item_date", "CREATE INDEX idx_plan_item_date ON plan_item (date)"};
const IndexSchema idxPlanItemDateStatus{"idx_plan_item_date_status",
                                      "CREATE INDEX idx_plan_item_date_status ON plan_item (date, status)"};
const IndexSchema idxPlanItemSourceTodo{"idx_plan_item_source_todo",
                                      "CREATE INDEX idx_plan_item_source_todo ON plan_item (source_todo_id)"};
// source_type comes first, so a lookup by source_id alone cannot seek in this index; give both.
const IndexSchema idxPlanItemSource{"idx_plan_item_source",
                                  "CREATE INDEX idx_plan_item_source ON plan_item (source_type, source_id)"};
const IndexSchema idxPlanItemUpdatedAt{"idx_plan_item_updated_at",
                                     "CREATE INDEX idx_plan_item_updated_at ON plan_item (updated_at)"};

} // namespace zp
