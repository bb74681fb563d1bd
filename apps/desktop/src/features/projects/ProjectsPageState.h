#pragma once

#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/features/projects/GanttModel.h"
#include "core_data/stores/ProjectStore.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zp {

class AppLocalizations;
class ProviderContainer;

// What the projects page shows and every operation its cards and chart call back into. Each
// operation returns the message to show, or none after it went through and reloaded.
class ProjectsPageState {
public:
    explicit ProjectsPageState(ProviderContainer& container);

    // Called after every change of what the page shows.
    std::function<void()> onChanged;

    void reload();
    std::optional<QString> createProject(const AppLocalizations& l10n, const QString& name);
    std::optional<QString> renameProject(const AppLocalizations& l10n, const std::string& projectId,
                                         const QString& name);
    std::optional<QString> addTask(const AppLocalizations& l10n, const std::string& projectId, const QString& title,
                                   const DayRange& range);
    std::optional<QString> renameMilestone(const AppLocalizations& l10n, const MilestoneRow& task,
                                           const QString& title);
    std::optional<QString> setTaskAchieved(const AppLocalizations& l10n, const MilestoneRow& task, bool achieved);
    std::optional<QString> setTaskRange(const AppLocalizations& l10n, const MilestoneRow& task,
                                        const std::optional<QString>& startDate,
                                        const std::optional<QString>& targetDate);
    // A finished chart drag: selects the task and reports a refusal in the page banner.
    void ganttRangeChanged(const AppLocalizations& l10n, const std::string& milestoneId,
                           const std::optional<QString>& startDate, const QString& targetDate);
    // Toggles the selection.
    void selectMilestone(const std::string& milestoneId);

    const MilestoneRow* milestoneById(const std::string& id) const;
    std::vector<GanttProject> ganttProjects() const;

    const std::vector<ProjectRow>& projects() const { return projects_; }
    const std::vector<ScheduledItem>& scheduledOf(const std::string& projectId) const;
    bool loading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<std::string>& selectedMilestoneId() const { return selected_; }
    ProjectStore& store() { return store_; }

private:
    template <class F> std::optional<QString> write(const AppLocalizations& l10n, bool touchesTodos, F&& step);
    void changed();

    ProviderContainer& container_;
    std::shared_ptr<ZenPlotRepositories> repositories_;
    ProjectStore store_;
    std::vector<ProjectRow> projects_;
    std::map<std::string, std::vector<ScheduledItem>> scheduled_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<std::string> selected_;
};

} // namespace zp
