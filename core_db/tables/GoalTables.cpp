#include "core_db/tables/GoalTables.h"

namespace zp {

ZP_DEFINE_TABLE_SPEC(Goal, "goal", ZP_GOAL_COLUMNS,
                     "CONSTRAINT goal_kind_check CHECK (kind IN ('blueprint','brand','yearly','monthly','weekly'))",
                     "CONSTRAINT goal_status_check CHECK (status IN ('draft','active','done','cancelled'))",
                     "CONSTRAINT goal_horizon_check CHECK (horizon IS NULL OR horizon BETWEEN 1 AND 5)",
                     "CONSTRAINT goal_self_score_check CHECK (self_score IS NULL OR self_score BETWEEN 0 AND 10)",
                     "CONSTRAINT goal_quadrant_check CHECK (quadrant IS NULL OR quadrant BETWEEN 1 AND 4)",
                     "CONSTRAINT goal_priority_abc_check CHECK (priority_abc IS NULL OR priority_abc IN ('A','B','C'))",
                     "CONSTRAINT goal_period_end_check CHECK (period_end IS NULL OR period_end >= period_start)",
                     "CONSTRAINT goal_archived_at_check CHECK (status = 'done' OR archived_at IS NULL)")

ZP_DEFINE_TABLE_SPEC(GoalLink, "goal_link", ZP_GOAL_LINK_COLUMNS,
                     "CONSTRAINT goal_link_target_type_check CHECK (target_type IN "
                     "('todo','plan_item','project','increment','habit','goal'))",
                     "CONSTRAINT goal_link_relation_check CHECK (relation IN ('serves','derives','tracks','references'))",
                     "CONSTRAINT goal_link_no_self_check CHECK (target_type != 'goal' OR target_id != goal_id)",
                     "CONSTRAINT goal_link_target_unique UNIQUE (goal_id, target_type, target_id)")

// Partial: every reader of goals and links looks at live rows only.
const IndexSchema idxGoalKindPeriod{"idx_goal_kind_period",
                                  "CREATE INDEX idx_goal_kind_period ON goal (kind, period_start) WHERE deleted_at IS NULL"};
const IndexSchema idxGoalParent{"idx_goal_parent",
                              "CREATE INDEX idx_goal_parent ON goal (parent_id) WHERE deleted_at IS NULL"};
const IndexSchema idxGoalDomain{"idx_goal_domain",
                              "CREATE INDEX idx_goal_domain ON goal (domain, kind) WHERE deleted_at IS NULL"};
const IndexSchema idxGoalLinkGoal{"idx_goal_link_goal",
                                "CREATE INDEX idx_goal_link_goal ON goal_link (goal_id) WHERE deleted_at IS NULL"};
const IndexSchema idxGoalLinkTarget{
    "idx_goal_link_target",
    "CREATE INDEX idx_goal_link_target ON goal_link (target_type, target_id) WHERE deleted_at IS NULL"};
// The open goals of a kind (the rails and goal pages read them at start) without the closed
// years behind them; its terms are the reader's own, so SQLite can take it.
const IndexSchema zpGoalOpenKind{
    "zp_goal_open_kind",
    "CREATE INDEX zp_goal_open_kind ON goal (kind) WHERE deleted_at IS NULL AND status <> 'done' AND archived_at IS NULL"};
// The first open goals of a kind in list order and their titles, without a sort of all of them
// nor a visit of their rows: a rail shows the first few of hundreds. The columns of its where
// are in it too, so SQLite reads the index alone.
const IndexSchema zpGoalOpenOrder{
    "zp_goal_open_order",
    "CREATE INDEX zp_goal_open_order ON goal (kind, created_at, id, title, status, archived_at, deleted_at) "
    "WHERE deleted_at IS NULL AND status <> 'done' AND archived_at IS NULL"};

} // namespace zp
