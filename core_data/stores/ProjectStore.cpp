#include "core_data/stores/ProjectStore.h"

#include "core_data/repositories/SyncedWrites.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_domain/Clock.h"
#include "core_domain/Ids.h"
#include "core_domain/Validate.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace zp {

namespace {

// Dated milestones first by target date, undated after them; ties by id.
bool milestoneBefore(const MilestoneRow& a, const MilestoneRow& b) {
    if (a.targetDate.has_value() != b.targetDate.has_value()) return a.targetDate.has_value();
    if (a.targetDate && *a.targetDate != *b.targetDate) return *a.targetDate < *b.targetDate;
    return a.id < b.id;
}

struct ScheduledPlanItem {
    std::string id;
    std::string date;
    std::optional<std::int64_t> plannedStart;
};

// The live plan items of a project and of its increments: by date, then planned start (an
// unplanned item after every planned one of its day), then id.
std::vector<ScheduledPlanItem> scheduledItemsOf(ZenPlotRepositories& repos, const std::string& projectId) {
    std::vector<std::string> incrementIds;
    for (const auto& row : repos.db.projectIncrement().select(
             {.where = "project_id = ? AND deleted_at IS NULL", .params = {projectId}}))
        incrementIds.push_back(row.id);

    std::vector<ScheduledPlanItem> out;
    auto take = [&](const std::string& sourceType, const std::string& sourceId) {
        for (const auto& row : repos.db.planItem().select(
                 {.where = "source_type = ? AND source_id = ? AND deleted_at IS NULL", .params = {sourceType, sourceId}}))
            out.push_back({row.id, row.date, row.plannedStart});
    };
    take("project", projectId);
    for (const auto& id : incrementIds) take("increment", id);
    std::sort(out.begin(), out.end(), [](const ScheduledPlanItem& a, const ScheduledPlanItem& b) {
        return std::tuple(a.date, a.plannedStart.value_or(1440), a.id) <
               std::tuple(b.date, b.plannedStart.value_or(1440), b.id);
    });
    return out;
}

} // namespace

std::vector<ProjectRow> ProjectStore::listProjects() {
    auto projects = repos_.db.project().select({.where = "deleted_at IS NULL"});
    if (projects.empty()) return {};

    std::map<std::string, std::vector<MilestoneRow>> milestones;
    for (const auto& m : repos_.db.projectMilestone().select({.where = "deleted_at IS NULL"}))
        milestones[m.projectId].push_back({m.id, m.title, m.targetDate, m.startDate, m.achievedAt});

    std::sort(projects.begin(), projects.end(), [](const auto& a, const auto& b) {
        return std::tie(a.createdAt, a.id) < std::tie(b.createdAt, b.id);
    });
    std::vector<ProjectRow> out;
    out.reserve(projects.size());
    for (const auto& p : projects) {
        ProjectRow row{p.id, p.name, p.startDate, p.endDate, p.status, {}, {}, {}};
        if (auto it = milestones.find(p.id); it != milestones.end()) row.milestones = std::move(it->second);
        std::sort(row.milestones.begin(), row.milestones.end(), milestoneBefore);
        for (const auto& m : row.milestones) {
            // A milestone without a start date starts the span with its target date.
            if (auto start = m.startDate ? m.startDate : m.targetDate)
                if (!row.effectiveStartDate || *start < *row.effectiveStartDate) row.effectiveStartDate = start;
            if (m.targetDate && (!row.effectiveEndDate || *m.targetDate > *row.effectiveEndDate))
                row.effectiveEndDate = m.targetDate;
        }
        if (!row.effectiveStartDate) row.effectiveStartDate = row.startDate;
        if (!row.effectiveEndDate) row.effectiveEndDate = row.endDate;
        out.push_back(std::move(row));
    }
    return out;
}

std::string ProjectStore::appendIncrement(const std::string& projectId, const std::string& date,
                                          const std::string& progress, const std::string& nextStep) {
    const std::string day = Validate::calendarDate(date, "date");
    std::optional<std::string> planItemId;
    for (const auto& item : scheduledItemsOf(repos_, projectId)) {
        if (item.date != day) continue;
        planItemId = item.id;
        break;
    }
    const std::int64_t now = nowMillis();
    auto record = ProjectIncrementCompanion::insert({
        .id = uuidV7(),
        .projectId = projectId,
        .date = day,
        .createdAt = now,
        .updatedAt = now,
        .originDeviceId = std::string(),
    });
    record.planItemId = planItemId;
    record.progress = progress;
    record.blockers = std::string();
    record.nextStep = nextStep;
    synced::insert(repos_.writer, repos_.db.projectIncrement(), record, now,
                   {.leading = {"project_id", "date", "plan_item_id", "progress", "blockers", "next_step"}});
    return record.id.value();
}

} // namespace zp
