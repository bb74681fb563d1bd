#pragma once

#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "core_data/stores/ProjectStore.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace zp {

class AppLocalizations;
class MilestoneListModel;
class ShellLabel;
class UiTimer;

using ProjectMessage = std::optional<QString>;

// A flat, compact text button in the accent text colour; disabled without a press callback.
class GhostButton : public QAbstractButton {
    Q_OBJECT
public:
    GhostButton(const QString& key, const QString& label, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A message in the error colour inside a thin rounded border of the same colour.
class ErrorBanner : public QWidget {
    Q_OBJECT
public:
    ErrorBanner(const QString& key, QWidget* parent);
    // None hides the banner.
    void setMessage(const std::optional<QString>& message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShellLabel* label_;
};

// The page's text fields: outlined, dense, 10 px inside.
void decorateField(QLineEdit* field, const QString& hint, int top = 10, int bottom = 10);

// A line field whose Escape (on key down, not repeats) calls onEscape.
class EscapeField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    std::function<void()> onEscape;
    std::function<void()> onFocusOut;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The one-row form that adds a task: a title and a picked range, added by Enter, at once when a
// range is picked after a title, or 700 ms after the last key when a range is held.
class TaskForm : public QWidget {
    Q_OBJECT
public:
    using Pick = std::function<std::optional<DayRange>()>;
    using Submit = std::function<ProjectMessage(const QString& title, const DayRange& range)>;
    TaskForm(const std::string& projectId, Pick pick, Submit submit, std::function<void()> done, QWidget* parent);

    QLineEdit* titleField() const { return title_; }
    const std::optional<DayRange>& range() const { return range_; }
    void pickRange();
    void submit();
    void relabel();

protected:
    void changeEvent(QEvent* event) override;

private:
    void scheduleAutoSubmit();
    void tryAutoSubmit();
    void setError(const ProjectMessage& message);

    Pick pick_;
    Submit submit_;
    std::function<void()> done_;
    QLineEdit* title_;
    GhostButton* rangeButton_;
    ErrorBanner* error_;
    UiTimer* timer_;
    std::optional<DayRange> range_;
    bool busy_ = false;
    bool autoSubmitted_ = false;
};

// What a card calls back into; every write returns the message to show or none.
struct ProjectCardCallbacks {
    std::function<std::optional<DayRange>(const std::optional<DayRange>& initial)> pickRange;
    std::function<ProjectMessage(const QString& title, const DayRange& range)> addTask;
    std::function<ProjectMessage(const MilestoneRow&, const std::optional<QString>&, const std::optional<QString>&)> setRange;
    std::function<ProjectMessage(const MilestoneRow&, bool)> setAchieved;
    std::function<ProjectMessage(const QString& name)> renameProject;
    std::function<ProjectMessage(const MilestoneRow&, const QString& title)> renameTask;
    std::function<void(const std::string& milestoneId)> selectTask;
};

// One project on the card column: its row, its task lines' model, the "Planned …" texts, and the
// add-task form and the card banner, both made when first needed. The column paints the card and
// places the two widgets; this runs what the card's parts ask for.
class ProjectCard : public QObject {
    Q_OBJECT
public:
    // The form and the banner are made as children of host, the column.
    ProjectCard(const ProjectRow& project, ProjectCardCallbacks callbacks, QWidget* host);
    ~ProjectCard() override;
    // False when nothing it shows changed: a reload presents every card again and most are the same.
    bool present(const ProjectRow& project, const QString& today, const std::vector<ScheduledItem>& scheduled,
                 const std::optional<std::string>& selectedId);
    const ProjectRow& project() const { return project_; }
    MilestoneListModel* taskModel() const { return taskModel_; }
    const QStringList& plannedTexts() const { return planned_; }
    TaskForm* taskForm() const { return form_; }
    // Null until the card's first message.
    ErrorBanner* banner() const { return banner_; }
    QString bannerMessage() const;
    void toggleForm();
    // The language changed: the "Planned …" texts follow.
    void relabel();

    // The card's operations, which show their message in the card banner.
    void setAchieved(const MilestoneRow& task, bool achieved);
    void setRange(const MilestoneRow& task, const std::optional<QString>& start, const std::optional<QString>& target);
    ProjectMessage renameTask(const MilestoneRow& task, const QString& title);
    ProjectMessage renameProject(const QString& name);
    // The task's own dates are proposed; a dismissed picker changes nothing.
    void reschedule(const MilestoneRow& task);
    void selectTask(const std::string& taskId);

    // The form or the banner came or went: the column lays the cards out again.
    std::function<void()> onWidgetsChanged;

private:
    void showBanner(const ProjectMessage& message);
    ProjectMessage relay(const std::function<ProjectMessage()>& call);
    ProjectMessage add(const QString& title, const DayRange& range);
    void widgetsChanged();

    QWidget* host_;
    ProjectRow project_;
    ProjectCardCallbacks callbacks_;
    QString today_;
    std::vector<ScheduledItem> scheduled_;
    std::optional<std::string> selectedId_;
    bool presented_ = false;
    QStringList planned_;
    MilestoneListModel* taskModel_;
    QPointer<TaskForm> form_;
    QPointer<ErrorBanner> banner_;
};

// The monospaced face of dates, spans and counts.
QFont projectMonoFont(const QWidget* context, double size);

} // namespace zp
