#include "apps/desktop/src/features/projects/ProjectsPageState.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/features/projects/ProjectErrorMessage.h"
#include "apps/desktop/src/state/DataProviders.h"

namespace zp {

namespace {

std::string text(const QString& s) { return s.toStdString(); }

} // namespace

// store_ is built on *repositories_, so the order of the members in the class matters:
// repositories_ must be initialised first and outlive the store.
ProjectsPageState::ProjectsPageState(ProviderContainer& container)
    : container_(container), repositories_(container.read(repositoriesProvider)), store_(*repositories_) {}

void ProjectsPageState::changed() {
    if (onChanged) onChanged();
}

void ProjectsPageState::reload() {
    // On a failure the last loaded cards stay.
    error_ = attempt([&] {
        // Both results are gathered in locals and moved in at the end, so a failure halfway cannot
        // pair new projects with old items.
        auto projects = store_.listProjects();
        std::map<std::string, std::vector<ScheduledItem>> scheduled;
        for (const auto& p : projects) scheduled[p.id] = store_.listByProject(p.id);
        projects_ = std::move(projects);
        scheduled_ = std::move(scheduled);
    });
    loading_ = false;
    changed();
}

// Runs one store step and turns its failure into a message. After a failure nothing is reloaded
// and the caller shows the returned text. When the step succeeds but the reload fails, the result
// is still none, because the write went through; the load failure lands in error_ instead.
template <class F>
std::optional<QString> ProjectsPageState::write(const AppLocalizations& l10n, bool touchesTodos, F&& step) {
    if (const std::exception_ptr failure = caught([&] {
            step();
            // The pool shows the todos as the store kept them in step.
            if (touchesTodos) container_.invalidate(todoPoolProvider);
        }))
        return projectErrorMessage(l10n, failure);
    reload();
    return std::nullopt;
}

std::optional<QString> ProjectsPageState::createProject(const AppLocalizations& l10n, const QString& name) {
    return write(l10n, false, [&] { store_.createProject(text(name)); });
}

std::optional<QString> ProjectsPageState::renameProject(const AppLocalizations& l10n, const std::string& projectId,
                                                        const QString& name) {
    return write(l10n, false, [&] { store_.renameProject(text(name), projectId); });
}

std::optional<QString> ProjectsPageState::addTask(const AppLocalizations& l10n, const std::string& projectId,
                                                  const QString& title, const DayRange& range) {
    return write(l10n, true, [&] {
        store_.createMilestone(projectId, text(title), text(gantt::dayText(range.first)),
                               text(gantt::dayText(range.last)));
    });
}

std::optional<QString> ProjectsPageState::renameMilestone(const AppLocalizations& l10n, const MilestoneRow& task,
                                                          const QString& title) {
    const std::string id = task.id; // the row may go with the reload
    return write(l10n, true, [&] { store_.renameMilestone(id, text(title)); });
}

std::optional<QString> ProjectsPageState::setTaskAchieved(const AppLocalizations& l10n, const MilestoneRow& task,
                                                          bool achieved) {
    const std::string id = task.id;
    return write(l10n, true, [&] { store_.setMilestoneAchieved(id, achieved); });
}

std::optional<QString> ProjectsPageState::setTaskRange(const AppLocalizations& l10n, const MilestoneRow& task,
                                                       const std::optional<QString>& startDate,
                                                       const std::optional<QString>& targetDate) {
    // Without a target day nothing is written, and the caller gets none, just as after a success.
    if (!targetDate) return std::nullopt;
    const std::string id = task.id;
    std::optional<std::string> start;
    if (startDate) start = text(*startDate);
    return write(l10n, true, [&] { store_.setMilestoneRange(id, start, text(*targetDate)); });
}

void ProjectsPageState::ganttRangeChanged(const AppLocalizations& l10n, const std::string& milestoneId,
                                          const std::optional<QString>& startDate, const QString& targetDate) {
    const MilestoneRow* found = milestoneById(milestoneId);
    if (!found) return;
    // A copy, because the reload inside setTaskRange() replaces the rows that found points into.
    const MilestoneRow task = *found;
    selected_ = task.id;
    changed();
    // A success has already reloaded and signalled; only a refusal needs its own message and a
    // second redraw.
    if (auto message = setTaskRange(l10n, task, startDate, targetDate)) {
        error_ = *message;
        changed();
    }
}

void ProjectsPageState::selectMilestone(const std::string& milestoneId) {
    if (selected_ == milestoneId) selected_.reset();
    else selected_ = milestoneId;
    changed();
}

// Searches the projects in order and returns a pointer into projects_, null for an unknown id; it
// must not be kept across a reload.
const MilestoneRow* ProjectsPageState::milestoneById(const std::string& id) const {
    for (const auto& p : projects_)
        for (const auto& m : p.milestones)
            if (m.id == id) return &m;
    return nullptr;
}

std::vector<GanttProject> ProjectsPageState::ganttProjects() const {
    std::vector<GanttProject> out;
    out.reserve(projects_.size());
    for (const auto& p : projects_) {
        GanttProject g{p.id, p.name, p.effectiveStartDate, p.effectiveEndDate, {}};
        g.milestones.reserve(p.milestones.size());
        for (const auto& m : p.milestones) g.milestones.push_back({m.id, m.title, m.targetDate, m.startDate});
        out.push_back(std::move(g));
    }
    return out;
}

const std::vector<ScheduledItem>& ProjectsPageState::scheduledOf(const std::string& projectId) const {
    // The function returns a reference, so the empty answer for an unknown project has to outlive
    // the call.
    static const std::vector<ScheduledItem> none;
    auto it = scheduled_.find(projectId);
    return it == scheduled_.end() ? none : it->second;
}

} // namespace zp
