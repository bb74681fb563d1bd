#include "core_db/tables/TodoTable.h"

namespace zp {

// With foreign keys on, deleting a project keeps its to-dos and only clears their project_id.
ZP_DEFINE_TABLE_SPEC(Todo, "todo", ZP_TODO_COLUMNS,
                     "CONSTRAINT todo_status_check CHECK (status IN ('open', 'done', 'cancelled', 'archived'))",
                     "CONSTRAINT todo_quadrant_check CHECK (quadrant IS NULL OR quadrant IN ('Q1', 'Q2', 'Q3', 'Q4'))",
                     "CONSTRAINT todo_priority_abc_check CHECK (priority_abc IS NULL OR priority_abc IN ('A', 'B', 'C'))",
                     "CONSTRAINT todo_est_minutes_check CHECK (est_minutes IS NULL OR est_minutes >= 0)",
                     "CONSTRAINT todo_project_fk FOREIGN KEY (project_id) REFERENCES project (id) ON DELETE SET NULL")

const IndexSchema idxTodoStatus{"idx_todo_status", "CREATE INDEX idx_todo_status ON todo (status)"};
const IndexSchema idxTodoDueDate{"idx_todo_due_date", "CREATE INDEX idx_todo_due_date ON todo (due_date)"};
// Also spares a project's deletion a scan of the whole table for the to-dos to clear.
const IndexSchema idxTodoProject{"idx_todo_project", "CREATE INDEX idx_todo_project ON todo (project_id)"};
const IndexSchema idxTodoUpdatedAt{"idx_todo_updated_at", "CREATE INDEX idx_todo_updated_at ON todo (updated_at)"};
// The id settles the order of to-dos with equal created_at.
const IndexSchema zpTodoPoolOrder{"zp_todo_pool_order", "CREATE INDEX zp_todo_pool_order ON todo (created_at, id)"};
// With status fixed, the entries are already sorted by due_date; SQLite puts those without one
// first.
const IndexSchema zpTodoDueOrder{"zp_todo_due_order",
                                 "CREATE INDEX zp_todo_due_order ON todo (status, due_date, created_at, id)"};
// SQLite uses a partial index only when the query's own WHERE implies the index's. A query that
// reads a column not listed here goes back to the table for each row.
const IndexSchema zpTodoOpenRows{"zp_todo_open_rows",
                                 "CREATE INDEX zp_todo_open_rows ON todo (status, created_at, id, title, detail, "
                                 "est_minutes, due_date, quadrant, priority_abc, deleted_at) "
                                 "WHERE deleted_at IS NULL AND status = 'open'"};
// Usable only by queries that state both conditions, as above.
const IndexSchema zpTodoDoneLive{"zp_todo_done_live",
                                 "CREATE INDEX zp_todo_done_live ON todo (status, deleted_at) "
                                 "WHERE deleted_at IS NULL AND status = 'done'"};

} // namespace zp
