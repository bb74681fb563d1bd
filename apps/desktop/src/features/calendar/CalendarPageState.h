#pragma once

#include "apps/desktop/src/features/calendar/CalendarMonthView.h"
#include "apps/desktop/src/foundation/AsyncValue.h"

#include <string>

namespace zp {

class AppLocalizations;
class ProviderContainer;

// What the calendar page shows: the month (set once from the selected date, then moved only
// by the header buttons) and the month grid's data read from the providers.
class CalendarPageState {
public:
    explicit CalendarPageState(ProviderContainer& container);

    const std::string& month() const { return month_; }
    void shiftMonth(int delta);
    // The current month; the selected date stays.
    void goToday();
    // Makes the date the selected one; the shown month stays.
    void pickDay(const std::string& date);

    AsyncValue<CalendarMonthSummary> summary();
    // The month number whose contact events are read: the shown one, or the clock's month for
    // a malformed key.
    int contactMonth() const;
    // Festival and contact captions fall back to none while their lists load or fail.
    CalendarMonthInput input(const CalendarMonthSummary& summary, const AppLocalizations& l10n);

private:
    ProviderContainer& container_;
    std::string month_;
};

} // namespace zp
