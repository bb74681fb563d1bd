#pragma once

#include "core_db/sql/Database.h"
#include "core_db/tables/OplogTable.h"
#include "core_db/tables/SettingsTable.h"
#include "core_db/tables/SyncStateTable.h"
#include "core_db/tables/DayLogTable.h"
#include "core_db/tables/PlanItemTable.h"
#include "core_db/tables/ProjectTables.h"
#include "core_db/tables/RecurringTables.h"
#include "core_db/tables/ReminderTable.h"
#include "core_db/tables/SnapshotMetaTable.h"
#include "core_db/tables/TodoTable.h"
#include "core_db/tables/CalendarTables.h"
#include "core_db/tables/GoalTables.h"
#include "core_db/tables/HabitTables.h"
#include "core_db/tables/LearningPlanTables.h"
#include "core_db/tables/LearningTables.h"
#include "core_db/tables/SyncConflictTable.h"
#include "core_db/tables/SyncPeerTable.h"

#include <memory>
#include <variant>

namespace zp {

// The registry: every table in creation order (accessor, table class).
#define ZP_REGISTRY_TABLES(X) \
    X(settings, Settings) \
    X(dayLog, DayLog) \
    X(project, Project) \
    X(todo, Todo) \
    X(planItem, PlanItem) \
    X(habit, Habit) \
    X(habitCheckin, HabitCheckin) \
    X(habitScore, HabitScore) \
    X(projectMilestone, ProjectMilestone) \
    X(projectIncrement, ProjectIncrement) \
    X(reminder, Reminder) \
    X(oplog, Oplog) \
    X(syncState, SyncState) \
    X(snapshotMeta, SnapshotMeta) \
    X(recurringTask, RecurringTask) \
    X(recurringOccurrence, RecurringOccurrence) \
    X(goal, Goal) \
    X(goalLink, GoalLink) \
    X(learningCategory, LearningCategory) \
    X(learningMaterial, LearningMaterial) \
    X(learningSection, LearningSection) \
    X(learningPlan, LearningPlan) \
    X(learningSession, LearningSession) \
    X(syncPeer, SyncPeer) \
    X(syncConflict, SyncConflict) \
    X(festivalPref, FestivalPref) \
    X(contactEvent, ContactEvent)

// Every index in creation order; each names its IndexSchema constant.
#define ZP_REGISTRY_INDICES(X) \
    X(idxSettingsUpdatedAt) \
    X(idxDayLogUpdatedAt) \
    X(idxPlanItemDate) \
    X(idxPlanItemDateStatus) \
    X(idxPlanItemSourceTodo) \
    X(idxPlanItemSource) \
    X(idxPlanItemUpdatedAt) \
    X(idxTodoStatus) \
    X(idxTodoDueDate) \
    X(idxTodoProject) \
    X(idxTodoUpdatedAt) \
    X(idxHabitArchived) \
    X(idxHabitUpdatedAt) \
    X(idxHabitCheckinDate) \
    X(idxHabitCheckinUpdatedAt) \
    X(idxHabitScoreHabitDate) \
    X(idxProjectStatus) \
    X(idxProjectUpdatedAt) \
    X(idxProjectMilestoneProject) \
    X(idxProjectMilestoneTargetDate) \
    X(idxProjectIncrementProjectDate) \
    X(idxProjectIncrementDate) \
    X(idxReminderTarget) \
    X(idxReminderRemindAt) \
    X(idxReminderEnabled) \
    X(idxOplogEntity) \
    X(idxOplogSynced) \
    X(idxOplogLamport) \
    X(idxOplogDevice) \
    X(idxSnapshotMetaKind) \
    X(idxRecurringTaskActive) \
    X(idxRecurringTaskUpdatedAt) \
    X(idxRecurringOccurrenceDate) \
    X(idxRecurringOccurrenceUpdatedAt) \
    X(idxGoalKindPeriod) \
    X(idxGoalParent) \
    X(idxGoalDomain) \
    X(idxGoalLinkGoal) \
    X(idxGoalLinkTarget) \
    X(idxLearningCategorySort) \
    X(idxLearningMaterialCategory) \
    X(idxLearningSectionMaterial) \
    X(idxLearningPlanStatus) \
    X(idxLearningSessionPlanDay) \
    X(idxLearningSessionDayStatus) \
    X(idxSyncPeerMachine) \
    X(idxSyncConflictEntity) \
    X(idxSyncConflictPeer) \
    X(idxFestivalPrefUpdatedAt) \
    X(idxContactEventUpdatedAt) \
    X(idxContactEventMonthDay)

// Indices of our own for the screens' queries, after the registry's. Not part of any schema
// version: each is made at every open when missing, so older and newer files both get it.
#define ZP_OWN_INDICES(X) \
    X(zpTodoPoolOrder) \
    X(zpTodoDueOrder) \
    X(zpTodoOpenRows) \
    X(zpTodoDoneLive) \
    X(zpGoalOpenKind) \
    X(zpHabitCheckinLiveDay) \
    X(zpGoalOpenOrder)

using SchemaEntity = std::variant<TableBase*, const IndexSchema*>;
std::string schemaEntityName(const SchemaEntity& e);

// The planner's one database: table accessors, the registry and the schema step.
class ZenPlotDatabase : public Database {
public:
    static constexpr int schemaVersion = 14;

    explicit ZenPlotDatabase(std::filesystem::path path, DatabaseOptions options = {});
    ~ZenPlotDatabase() override;

#define ZP_ACCESSOR(accessor, Def) Def##Table& accessor();
    ZP_REGISTRY_TABLES(ZP_ACCESSOR)
#undef ZP_ACCESSOR
#define ZP_INDEX_ACCESSOR(name) const IndexSchema& name() const { return ::zp::name; }
    ZP_REGISTRY_INDICES(ZP_INDEX_ACCESSOR)
    ZP_OWN_INDICES(ZP_INDEX_ACCESSOR)
#undef ZP_INDEX_ACCESSOR

    std::vector<TableBase*> allTables();
    std::vector<SchemaEntity> allSchemaEntities();
    // The registry's table of that SQL name, or nullptr.
    TableBase* tableNamed(std::string_view sqlName);

    // Creates every table, then every index, in registry order.
    void createAllEntities();

protected:
    void runSchemaStep() override;

private:
    void createOwnIndices();

private:
#define ZP_MEMBER(accessor, Def) std::unique_ptr<Def##Table> accessor##_;
    ZP_REGISTRY_TABLES(ZP_MEMBER)
#undef ZP_MEMBER
};

// Made at once; the file is opened, created or upgraded by the first statement.
std::unique_ptr<ZenPlotDatabase> openZenPlotDatabase(const std::filesystem::path& file);

} // namespace zp
