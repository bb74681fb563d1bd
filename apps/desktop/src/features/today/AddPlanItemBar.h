#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "core_data/stores/ReminderSelection.h"
#include "core_domain/Enums.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <string>

class QLineEdit;

namespace zp {

class GhostAction;
class PriorityMarkPicker;
class ProviderContainer;
class ReminderCheckboxes;
class ShellLabel;

// The add-plan bar's "Date · …  Time · …" button; a tap offers changing the date or time and,
// with a start, clearing it.
class DateTimeAction : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { pickDate, pickTime, clearTime };
    explicit DateTimeAction(QWidget* parent = nullptr);

    void setValue(const QString& date, std::optional<int> startMinute);
    void setOnChoice(std::function<void(Kind)> onChoice) { onChoice_ = std::move(onChoice); }
    // The menu's entries for the current value.
    std::vector<Kind> menuKinds() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* event) override;

private:
    void relabel();
    void openMenu();

    QString date_;
    std::optional<int> start_;
    ShellLabel* dateChip_;
    ShellLabel* timeChip_;
    std::function<void(Kind)> onChoice_;
};

// The one-line bar under the grid: a title and Enter adds a plan item on the date, without
// times or with a quarter hour at the picked start and its reminder.
class AddPlanItemBar : public QWidget {
    Q_OBJECT
public:
    AddPlanItemBar(ProviderContainer& container, std::string date, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return title_; }
    DateTimeAction* dateTimeAction() const { return dateTime_; }
    ReminderCheckboxes* reminderBoxes() const { return reminders_; }
    std::optional<int> pickedStart() const { return start_; }
    std::optional<std::string> pickedDate() const { return pickedDate_; }

    void pickDate();
    void pickTime();
    void clearTime();
    void submit();
    // The page shows another date: what was picked for the old one goes, the typed title stays.
    void setDate(const std::string& date);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relabel();
    void sync();

    ProviderContainer& container_;
    std::string date_;
    GuardedAction submitAction_{QStringLiteral("today.addPlanItem")};
    bool busy_ = false;
    std::optional<Quadrant> quadrant_;
    std::optional<std::string> pickedDate_;
    std::optional<int> start_;
    ReminderSelection reminder_;

    QLineEdit* title_;
    GhostAction* add_;
    DateTimeAction* dateTime_;
    PriorityMarkPicker* marks_;
    ReminderCheckboxes* reminders_;
};

} // namespace zp
