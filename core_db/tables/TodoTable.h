#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// A loose item of the todo pool, or the mirror of a project task.
#define ZP_TODO_COLUMNS(X)                                                                             \
    X(REQ, TEXT, NOTNULL, id, "id")                                                                    \
    X(REQ, TEXT, NOTNULL, title, "title")                                                              \
    X(OPT, TEXT, NOTNULL, detail, "detail", .withDefault("''"))                                        \
    X(OPT, INTEGER, NULLABLE, estMinutes, "est_minutes")                                               \
    X(OPT, TEXT, NULLABLE, dueDate, "due_date")                                                        \
    X(OPT, TEXT, NULLABLE, projectId, "project_id", .withInline("REFERENCES project (id) ON DELETE SET NULL")) \
    X(OPT, TEXT, NULLABLE, quadrant, "quadrant")                                                       \
    X(OPT, TEXT, NULLABLE, priorityAbc, "priority_abc")                                                \
    X(OPT, TEXT, NOTNULL, status, "status", .withDefault("'open'"))                                    \
    X(OPT, INTEGER, NULLABLE, completedAt, "completed_at")                                             \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

ZP_DECLARE_TABLE(Todo, TodoData, TodoCompanion, ZP_TODO_COLUMNS)

extern const IndexSchema idxTodoStatus;
extern const IndexSchema idxTodoDueDate;
extern const IndexSchema idxTodoProject;
extern const IndexSchema idxTodoUpdatedAt;
// Our own, made at open: the pool's order, so a page of it is a range of the index.
extern const IndexSchema zpTodoPoolOrder;
// Our own too: the Today rail's order of the open to-dos (by due date, then pool order).
extern const IndexSchema zpTodoDueOrder;
// Our own too: the open to-dos in pool order with every column the open list reads, so the
// list and the pool's open count, re-read after each write, read these few pages instead of
// the open rows spread over the table.
extern const IndexSchema zpTodoOpenRows;
// Our own too: the live done to-dos, so their count (the phone's list summary, re-read after
// each write) walks these entries instead of seeking every done row for its deleted mark.
extern const IndexSchema zpTodoDoneLive;

} // namespace zp
