#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "core_data/stores/ReminderSelection.h"
#include "core_db/tables/RecurringTables.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zp {

class ChipRow;
class DialogButton;
class ProviderContainer;
class ReminderCheckboxes;
class TimeField;

// Creates a recurring rule (and puts the selected day's occurrence into its plan) or edits one.
// Before saving it may merge the selected day's weekday into a new rule and move a start
// before the day grid's first hour to that hour; then a second press saves.
class RecurringTaskDialog : public LedgerDialog {
    Q_OBJECT
public:
    RecurringTaskDialog(QWidget* context, ProviderContainer& container,
                        std::optional<RecurringTaskData> existing = std::nullopt);

    void toggleWeekday(int isoWeekday);
    void pickDate(bool end);
    void clearDate(bool end);
    void setStartMinute(std::optional<int> minute);
    void submit();

    int weekdayMask() const { return mask_; }
    std::optional<int> startMinute() const { return start_; }
    const std::optional<QString>& startDate() const { return startDate_; }
    const std::optional<QString>& endDate() const { return endDate_; }
    std::optional<QString> notice() const { return notice_; }
    bool isClosed() const { return closed_; }

private:
    void sync();
    void clearMessages();

    ProviderContainer& container_;
    std::optional<RecurringTaskData> existing_;
    QLineEdit* title_;
    QLabel* summary_;
    ChipRow* weekdays_;
    QPushButton* startField_;
    QToolButton* startClear_;
    QPushButton* endField_;
    QToolButton* endClear_;
    TimeField* time_;
    QLineEdit* duration_;
    QLineEdit* note_;
    ReminderCheckboxes* reminder_;
    DialogError* error_;
    QLabel* noticeBox_;
    DialogButton* cancel_;
    DialogButton* save_;

    int mask_ = 31;
    std::optional<int> start_ = 540;
    std::optional<QString> startDate_;
    std::optional<QString> endDate_;
    ReminderSelection reminderValue_;
    std::optional<QString> notice_;
    bool busy_ = false;
    bool closed_ = false;
};

} // namespace zp
