#pragma once

#include "apps/desktop/src/foundation/dialogs/Dialogs.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>

class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace zp {

class ErrorBanner;
class GanttChart;
class GhostButton;
class ProjectCard;
class ProjectCardColumn;
class ProjectsPageState;
class ProviderContainer;
class ShellLabel;

// The one-line form under the cards that creates a project from its name.
class NewProjectForm : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<std::optional<QString>(const QString& name)>;
    NewProjectForm(Submit submit, QWidget* parent);
    QLineEdit* field() const { return field_; }
    QString errorMessage() const;
    void submit();
    void relabel();

protected:
    void changeEvent(QEvent* event) override;

private:
    Submit submit_;
    QLineEdit* field_;
    GhostButton* button_;
    ErrorBanner* error_;
    bool busy_ = false;
};

// The page behind "projects": the gantt chart over every project, one card per project and the
// new-project form.
class ProjectsPage : public QWidget {
    Q_OBJECT
public:
    explicit ProjectsPage(ProviderContainer& container, QWidget* parent = nullptr);
    ~ProjectsPage() override;

    ProjectsPageState& state() { return *state_; }
    GanttChart* chart() const { return chart_; }
    ProjectCard* cardOf(const std::string& projectId) const;
    QString bannerMessage() const;
    ProjectCardColumn* cards() const { return cards_; }
    // Today through six days later unless an initial range is given; none when dismissed.
    std::optional<DayRange> pickRange(const std::optional<DayRange>& initial);

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();
    void renderCards();
    ProjectCard* makeCard(const std::string& projectId, QWidget* host);
    bool presentCard(ProjectCard* card, const std::string& projectId);
    void relabel();

    ProviderContainer& container_;
    std::unique_ptr<ProjectsPageState> state_;
    ShellLabel* title_;
    ShellLabel* subtitle_;
    GanttChart* chart_;
    ErrorBanner* banner_;
    QProgressBar* loading_;
    ShellLabel* empty_;
    ProjectCardColumn* cards_;
    std::map<std::string, std::size_t> projectIndex_;
    NewProjectForm* form_;
};

} // namespace zp
