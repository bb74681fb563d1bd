#pragma once

#include "apps/desktop/src/widgets/common/Dialogs.h"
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
class MilestoneListView;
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

// Click-to-edit text: Enter and focus loss commit, Escape cancels.
class InlineTitle : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<ProjectMessage(const QString&)>;
    InlineTitle(const std::string& entityId, const QString& keyPrefix, double size, int weight, Submit submit,
                QWidget* parent);
    // Taken only while not editing or saving.
    void setCurrent(const QString& text);
    QString current() const { return current_; }
    bool editing() const { return editing_; }
    void beginEditing();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void commit();
    void stopEditing();
    EscapeField* field();

    QString current_;
    Submit submit_;
    QString fieldKey_;
    double size_;
    int weight_;
    ShellLabel* label_;
    EscapeField* field_ = nullptr;
    bool editing_ = false;
    bool saving_ = false;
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

// The "Planned …" days of a card, painted as a flow of labels wrapped over as many runs as needed.
class PlannedDays : public QWidget {
    Q_OBJECT
public:
    explicit PlannedDays(QWidget* parent);
    void setTexts(const QStringList& texts);
    const QStringList& texts() const { return texts_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int kInRun = 10;
    static constexpr int kBetweenRuns = 4;
    void measure();
    std::vector<QRect> arrange(int width) const;

    QStringList texts_;
    // Each text's width: heights are asked for many times while the page lays out.
    std::vector<int> widths_;
    QFont font_;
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

class ProjectCard;

// One project: its name, span, planned days, tasks and the add-task form.
class ProjectCard : public QWidget {
    Q_OBJECT
public:
    ProjectCard(const ProjectRow& project, ProjectCardCallbacks callbacks, QWidget* parent);
    void present(const ProjectRow& project, const QString& today, const std::vector<ScheduledItem>& scheduled,
              const std::optional<std::string>& selectedId, bool divider);
    const ProjectRow& project() const { return project_; }
    TaskForm* taskForm() const { return form_; }
    QString bannerMessage() const;
    void toggleForm();

    // The card's operations, which show their message in the card banner.
    void setAchieved(const MilestoneRow& task, bool achieved);
    void setRange(const MilestoneRow& task, const std::optional<QString>& start, const std::optional<QString>& target);
    ProjectMessage renameTask(const MilestoneRow& task, const QString& title);
    // The task's own dates are proposed; a dismissed picker changes nothing.
    void reschedule(const MilestoneRow& task);
    MilestoneListView* taskView() const { return tasks_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relabel();
    void showBanner(const ProjectMessage& message);
    ProjectMessage relay(const std::function<ProjectMessage()>& call);
    ProjectMessage add(const QString& title, const DayRange& range);

    ProjectRow project_;
    ProjectCardCallbacks callbacks_;
    QString today_;
    std::vector<ScheduledItem> scheduled_;
    std::optional<std::string> selectedId_;
    bool divider_ = false;
    bool presented_ = false;
    InlineTitle* name_;
    ShellLabel* span_;
    PlannedDays* planned_;
    ShellLabel* noTask_ = nullptr;
    MilestoneListModel* taskModel_;
    MilestoneListView* tasks_;
    GhostButton* addButton_;
    QVBoxLayout* column_;
    QPointer<TaskForm> form_;
    ErrorBanner* banner_ = nullptr;
};

// The monospaced face of dates, spans and counts.
QFont projectMonoFont(const QWidget* context, double size);

} // namespace zp
