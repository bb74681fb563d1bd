/*
 * Holds the column lists of projects and of the two tables below them, and generates the record
 * types from those lists. Milestones and increments carry a project_id that must name an existing
 * project, and an increment may also name the plan item it came from. The foreign keys appear
 * twice, inline in the lists here and as named constraints in the source file, so a change to a
 * delete action has to be made in both places.
 */
#pragma once

#include "core_db/sql/Record.h"

namespace zp {

// Default texts are SQL, not plain values: a word needs its own single quotes inside the C++
// string, as in "'active'", whereas a number stands bare, as in "0". Both dates may be NULL, and
// no check keeps the end from falling before the start.
#define ZP_PROJECT_COLUMNS(X)                                              \
    X(REQ, TEXT, NOTNULL, id, "id")                                        \
    X(REQ, TEXT, NOTNULL, name, "name")                                    \
    X(OPT, TEXT, NOTNULL, goal, "goal", .withDefault("''"))                \
    X(OPT, TEXT, NULLABLE, startDate, "start_date")                        \
    X(OPT, TEXT, NULLABLE, endDate, "end_date")                            \
    X(OPT, TEXT, NOTNULL, domain, "domain", .withDefault("''"))            \
    X(OPT, TEXT, NOTNULL, status, "status", .withDefault("'active'"))      \
    X(OPT, INTEGER, NOTNULL, archived, "archived", .withDefault("0"))      \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

// A task of a project on the gantt chart.
#define ZP_PROJECT_MILESTONE_COLUMNS(X)                                                                 \
    X(REQ, TEXT, NOTNULL, id, "id")                                                                     \
    X(REQ, TEXT, NOTNULL, projectId, "project_id", .withInline("REFERENCES project (id) ON DELETE CASCADE")) \
    X(REQ, TEXT, NOTNULL, title, "title")                                                               \
    X(OPT, TEXT, NULLABLE, targetDate, "target_date")                                                   \
    X(OPT, INTEGER, NULLABLE, achievedAt, "achieved_at")                                                \
    X(OPT, TEXT, NOTNULL, note, "note", .withDefault("''"))                                             \
    ZP_SYNCED_ROW_COLUMNS(X, "1")                                                                       \
    X(OPT, TEXT, NULLABLE, startDate, "start_date")

// What moved a project forward on one day, from the day review.
#define ZP_PROJECT_INCREMENT_COLUMNS(X)                                                                 \
    X(REQ, TEXT, NOTNULL, id, "id")                                                                     \
    X(REQ, TEXT, NOTNULL, projectId, "project_id", .withInline("REFERENCES project (id) ON DELETE CASCADE")) \
    X(REQ, TEXT, NOTNULL, date, "date")                                                                 \
    X(OPT, TEXT, NULLABLE, planItemId, "plan_item_id", .withInline("REFERENCES plan_item (id) ON DELETE SET NULL")) \
    X(OPT, TEXT, NOTNULL, progress, "progress", .withDefault("''"))                                     \
    X(OPT, TEXT, NOTNULL, blockers, "blockers", .withDefault("''"))                                     \
    X(OPT, TEXT, NOTNULL, nextStep, "next_step", .withDefault("''"))                                    \
    ZP_SYNCED_ROW_COLUMNS(X, "1")

// A milestone's start_date, target_date and achieved_at can each be NULL, so a chart must cope
// with a task that has only one end or none. An increment's plan_item_id has to stay nullable,
// because deleting the plan item writes NULL into it.
ZP_DECLARE_TABLE(Project, ProjectData, ProjectCompanion, ZP_PROJECT_COLUMNS)
ZP_DECLARE_TABLE(ProjectMilestone, ProjectMilestoneData, ProjectMilestoneCompanion, ZP_PROJECT_MILESTONE_COLUMNS)
ZP_DECLARE_TABLE(ProjectIncrement, ProjectIncrementData, ProjectIncrementCompanion, ZP_PROJECT_INCREMENT_COLUMNS)

extern const IndexSchema idxProjectStatus;
extern const IndexSchema idxProjectUpdatedAt;
extern const IndexSchema idxProjectMilestoneProject;
extern const IndexSchema idxProjectMilestoneTargetDate;
extern const IndexSchema idxProjectIncrementProjectDate;
extern const IndexSchema idxProjectIncrementDate;

} // namespace zp
