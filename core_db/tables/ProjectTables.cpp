/*
 * Builds the specs and indexes of projects, their milestones and their daily increments. Deleting
 * a project's row takes its milestones and increments with it, while deleting a plan item only
 * unlinks the increments that name it. A soft delete is an update of deleted_at and sets off
 * neither action, so children must then be handled by the caller.
 */
#include "core_db/tables/ProjectTables.h"

namespace zp {

// Status and archived are independent: a project may be 'done' and not archived, or archived while
// still 'active'.
ZP_DEFINE_TABLE_SPEC(Project, "project", ZP_PROJECT_COLUMNS,
                     "CONSTRAINT project_status_check CHECK (status IN ('active', 'paused', 'done', 'cancelled'))",
                     "CONSTRAINT project_archived_check CHECK (archived IN (0, 1))")

ZP_DEFINE_TABLE_SPEC(ProjectMilestone, "project_milestone", ZP_PROJECT_MILESTONE_COLUMNS,
                     "CONSTRAINT project_milestone_project_fk FOREIGN KEY (project_id) REFERENCES project (id) ON DELETE CASCADE")

ZP_DEFINE_TABLE_SPEC(ProjectIncrement, "project_increment", ZP_PROJECT_INCREMENT_COLUMNS,
                     "CONSTRAINT project_increment_project_fk FOREIGN KEY (project_id) REFERENCES project (id) ON DELETE CASCADE",
                     "CONSTRAINT project_increment_plan_item_fk FOREIGN KEY (plan_item_id) REFERENCES plan_item (id) ON DELETE SET NULL")

const IndexSchema idxProjectStatus{"idx_project_status", "CREATE INDEX idx_project_status ON project (status)"};
const IndexSchema idxProjectUpdatedAt{"idx_project_updated_at", "CREATE INDEX idx_project_updated_at ON project (updated_at)"};
const IndexSchema idxProjectMilestoneProject{"idx_project_milestone_project",
                                           "CREATE INDEX idx_project_milestone_project ON project_milestone (project_id)"};
const IndexSchema idxProjectMilestoneTargetDate{
    "idx_project_milestone_target_date", "CREATE INDEX idx_project_milestone_target_date ON project_milestone (target_date)"};
// Not unique, so one project can have several increments on the same date; code that wants a
// single one has to look it up before inserting.
const IndexSchema idxProjectIncrementProjectDate{
    "idx_project_increment_project_date", "CREATE INDEX idx_project_increment_project_date ON project_increment (project_id, date)"};
const IndexSchema idxProjectIncrementDate{"idx_project_increment_date",
                                        "CREATE INDEX idx_project_increment_date ON project_increment (date)"};

} // namespace zp
