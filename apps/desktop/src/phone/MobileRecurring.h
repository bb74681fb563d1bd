#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/phone/MobileSheet.h"
#include "core_data/stores/ReminderSelection.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zp {

class AppLocalizations;
class ProviderContainer;
class ReminderCheckboxes;
class TimeField;

// "Every day", "Weekdays", "Weekends", or the set days' full names joined by " · "; empty for none.
QString mobileWeekdaySummary(const AppLocalizations& l, int weekdayMask);
// "09:00 · 30 min"; a start outside the day shows "--:--".
QString mobileRecurringTimeLabel(const AppLocalizations& l, int startMinute, int durationMinutes);

void showMobileRecurringCreateSheet(ProviderContainer& container, QWidget* context);

// The recurring rules with a pause switch each, and the button for a new rule.
class MobileRecurringSection : public QWidget {
    Q_OBJECT
public:
    explicit MobileRecurringSection(ProviderContainer& container, QWidget* parent = nullptr);

    void rebuild();
    void toggle(const std::string& ruleId, bool active);

protected:
    void changeEvent(QEvent* event) override;

private:
    ProviderContainer& container_;
    QVBoxLayout* bodyLayout_;
    QPointer<QWidget> body_;
};

// A new weekly rule; saving also puts today's occurrences into today's plan. The rule is made
// once: a second Save after a failed materialising only materialises.
class MobileRecurringCreateSheet : public MobileSheet {
    Q_OBJECT
public:
    MobileRecurringCreateSheet(ProviderContainer& container, QWidget* parent);

    int mask() const { return mask_; }
    void save();

private:
    void setBusy(bool busy);
    void setError(const QString& text);
    void pickDate(bool start);
    void showDates();

    ProviderContainer& container_;
    GuardedAction action_;
    QString lastError_;
    std::string today_;
    int todayIsoWeekday_;
    int mask_;
    std::optional<std::string> startDate_;
    std::optional<std::string> endDate_;
    ReminderSelection reminders_;
    bool saving_ = false;
    QLineEdit* title_;
    QLineEdit* note_;
    QLineEdit* duration_;
    QPushButton* startField_;
    QPushButton* startClear_;
    QPushButton* endField_;
    QPushButton* endClear_;
    TimeField* time_;
    ReminderCheckboxes* reminderBoxes_;
    QLabel* error_;
    QPushButton* save_;
    QPushButton* cancel_;
};

} // namespace zp
