#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/features/calendar/CalendarPageState.h"

#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;

namespace zp {

class CalendarDayPlan;
class CalendarHeaderButton;
class CalendarMonthView;
class ProviderContainer;
class ShellLabel;

// The page behind "calendar": the month grid with its captions and, under it, the selected
// day's plan. Built once; the shown month lasts as long as the page.
class CalendarPage : public QWidget {
    Q_OBJECT
public:
    explicit CalendarPage(ProviderContainer& container, QWidget* parent = nullptr);
    const CalendarPageState& state() const { return state_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void relabel();
    // Follows the providers of the shown month, dropping those of the month before.
    void follow();

    ProviderContainer& container_;
    CalendarPageState state_;
    GuardedAction pick_{QStringLiteral("calendar.pickDay")};
    ShellLabel* title_;
    ShellLabel* monthLabel_;
    CalendarHeaderButton* prev_;
    CalendarHeaderButton* next_;
    CalendarHeaderButton* today_;
    QProgressBar* loading_;
    QLabel* error_;
    QWidget* body_;
    CalendarMonthView* monthView_;
    CalendarDayPlan* dayPlan_;
    std::vector<QMetaObject::Connection> following_;
    std::string followedMonth_;
};

} // namespace zp
