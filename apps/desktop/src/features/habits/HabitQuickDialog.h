/*
 * Keeps the choices for a new habit in plain members beside the widgets that show them. Public
 * methods such as stepInterval() and toggleWeekday() take a choice as an argument, and const
 * getters hand the current state back, so the form can be driven and read without clicking its
 * controls. resolveSchedule() returns the recurrence as a Schedule.
 */
#pragma once

#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "core_domain/Enums.h"

#include <QSet>

#include <optional>
#include <set>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zp {

class AppLocalizations;
class ChipButton;
class ChipRow;
class DialogButton;
class ProviderContainer;

// The "Add habit" form: writes the habit itself and closes only once it is saved.
class HabitQuickDialog : public LedgerDialog {
    Q_OBJECT
public:
    enum class ScheduleKind { daily, everyNDays, everyNWeeks, weekdays };
    // The type is held as text here rather than as ScheduleKind, and weeklyN may be absent, so
    // test it before reading.
    struct Schedule {
        std::string scheduleType;
        std::string weekdays;
        std::optional<std::int64_t> weeklyN;
    };

    HabitQuickDialog(QWidget* context, ProviderContainer& container);

    void selectKind(ScheduleKind kind);
    void setFrequencyUnit(std::optional<HabitFrequencyUnit> unit);
    void stepInterval(int delta);
    void stepTimes(int delta);
    void stepMinimum(int delta);
    // ISO numbering runs from Monday as 1 to Sunday as 7.
    void toggleWeekday(int isoWeekday);
    void pickStartDate();
    void submit();

    ScheduleKind kind() const { return kind_; }
    int interval() const { return interval_; }
    int times() const { return times_; }
    // Returned by reference, so copy the set if it must outlive the dialog.
    const std::set<int>& weekdaySet() const { return weekdays_; }
    const QString& startDate() const { return startDate_; }
    bool isClosed() const { return closed_; }
    Schedule resolveSchedule() const;
    static int timesLimit(HabitFrequencyUnit unit);

private:
    void buildNameFields(const AppLocalizations& l);
    void buildScheduleChips(const AppLocalizations& l);
    void buildIntervalRow(const AppLocalizations& l);
    void buildWeekdayRow(const AppLocalizations& l);
    void buildFrequencyRows(const AppLocalizations& l);
    void buildStartDateRow(const AppLocalizations& l);
    void buildMinimumRows(const AppLocalizations& l);
    void buildActions(const AppLocalizations& l);
    void sync();

    ProviderContainer& container_;
    // These pointers have no initialisers, so each must be assigned before any method reads it.
    QLineEdit* name_;
    QLineEdit* description_;
    ChipRow* schedule_;
    QWidget* intervalRow_;
    QPushButton* intervalMinus_;
    QPushButton* intervalPlus_;
    QLabel* intervalValue_;
    QLabel* intervalUnit_;
    QWidget* weekdayRow_;
    ChipRow* weekdayChips_;
    ChipRow* frequency_;
    QWidget* timesRow_;
    QPushButton* timesMinus_;
    QPushButton* timesPlus_;
    QLabel* timesValue_;
    QLabel* timesUnit_;
    ChipButton* startChip_;
    QCheckBox* minimumBox_;
    QWidget* minimumRow_;
    QPushButton* minimumMinus_;
    QPushButton* minimumPlus_;
    QLabel* minimumValue_;
    DialogError* error_;
    DialogButton* cancel_;
    DialogButton* save_;

    ScheduleKind kind_ = ScheduleKind::daily;
    int interval_ = 2;
    // A set holds each day once and iterates in ascending order, whatever order the days were
    // added in.
    std::set<int> weekdays_;
    int minimum_ = 3;
    // Empty stands for no unit; setFrequencyUnit() accepts the same empty value.
    std::optional<HabitFrequencyUnit> unit_;
    int times_ = 3;
    QString startDate_;
    bool busy_ = false;
    bool closed_ = false;
};

} // namespace zp
