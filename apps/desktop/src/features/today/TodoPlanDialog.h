#pragma once

#include "apps/desktop/src/foundation/controls/ScrimDialog.h"
#include "apps/desktop/src/foundation/dialogs/SlotDialogTypes.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace zp {

class ProviderContainer;
class TimeField;

// Puts a to-do onto a day's plan: the date, optionally a start, and reminders only with a
// start. The reminder flags stay held while no start is set, shown unticked.
class TodoPlanDialog : public ScrimDialog {
    Q_OBJECT
public:
    TodoPlanDialog(ProviderContainer& container, QWidget* context, const QString& initialDate,
                   const ReminderSelection& initialReminder, const QString& todoTitle, const QString& today);

    QString date() const { return date_; }
    std::optional<int> start() const { return start_; }
    TodoPlanResult result() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickDate();
    void refresh();

    ProviderContainer& container_;
    QString date_;
    std::optional<int> start_;
    bool pc_;
    bool mobile_;
    QLineEdit* dateField_;
    TimeField* time_;
    QCheckBox* pcBox_;
    QCheckBox* mobileBox_;
    QLabel* hint_;
};

} // namespace zp
