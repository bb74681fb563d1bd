/*
 * Declares the dialog that turns weekday, length and reminder choices into a learning plan. Its
 * public setters are the same ones the controls call, so the dialog can be driven without clicks;
 * added() is read after it closes.
 */
#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "core_data/stores/ReminderSelection.h"
#include "core_db/tables/LearningTables.h"

#include <QAbstractButton>
#include <QComboBox>

#include <optional>
#include <set>
#include <vector>

namespace zp {

class DialogButton;
class ProviderContainer;
class ReminderCheckboxes;
class TimeField;

// The distinct section lengths, ascending: the daily-length choices.
std::vector<int> learningDailyChoices(const std::vector<LearningSectionData>& sections);

// Turns a material into an active weekly plan and lays out this week's sessions at once.
class AddLearningPlanDialog : public LedgerDialog {
    Q_OBJECT
public:
    AddLearningPlanDialog(ProviderContainer& container, const LearningMaterialData& material, QWidget* context);

    bool added() const { return added_; }
    void toggleWeekday(int isoWeekday);
    void chooseMinutes(int minutes);
    void setRemindMinute(std::optional<int> minute);
    void setReminder(const ReminderSelection& reminder);
    void confirm();

private:
    std::optional<int> effectiveMinutes() const;
    void refresh();

    // Not owned; must outlive the dialog.
    ProviderContainer& container_;
    LearningMaterialData material_;
    // Ascending and without duplicates; parallel to the combo box items.
    std::vector<int> choices_;
    // Weekday numbers 1 to 7.
    std::set<int> weekdays_;
    // Empty until a length is picked; effectiveMinutes then supplies the default.
    std::optional<int> dailyMinutes_;
    std::optional<int> remindMinute_;
    ReminderSelection reminder_;
    // True from the start of confirm until a failed creation; blocks a second save and cancelling.
    bool saving_ = false;
    bool added_ = false;
    // Index 0 holds day 1.
    std::vector<QAbstractButton*> weekdayButtons_;
    QComboBox* minutes_ = nullptr;
    TimeField* time_ = nullptr;
    ReminderCheckboxes* boxes_ = nullptr;
    DialogError* error_ = nullptr;
    DialogButton* cancel_ = nullptr;
    DialogButton* confirm_ = nullptr;
};

} // namespace zp
