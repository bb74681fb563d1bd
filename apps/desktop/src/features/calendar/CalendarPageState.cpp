/*
 * Holds the key of the shown month and collects the grid's data for it from the providers. The key
 * starts at the selected date's month and then moves independently: shiftMonth and goToday change
 * only the key, pickDay only the selected date. input needs a loaded summary, so the caller checks
 * the result of summary first.
 */
#include "apps/desktop/src/features/calendar/CalendarPageState.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/state/CalendarProviders.h"

#include <QDate>

namespace zp {

// The first seven characters are the month key: "2025-03-14" gives "2025-03".
CalendarPageState::CalendarPageState(ProviderContainer& container)
    : container_(container), month_(container.read(selectedDateProvider).substr(0, 7)) {}

void CalendarPageState::shiftMonth(int delta) { month_ = shiftMonthKey(month_, delta); }

void CalendarPageState::goToday() {
    const std::string current = container_.read(todayProvider).substr(0, 7);
    if (current != month_) month_ = current;
}

void CalendarPageState::pickDay(const std::string& date) { container_.set(selectedDateProvider, date); }

AsyncValue<CalendarMonthSummary> CalendarPageState::summary() { return container_.read(calendarMonthProvider(month_)); }

int CalendarPageState::contactMonth() const {
    return monthOfKey(month_).value_or(QDate::currentDate().month());
}

CalendarMonthInput CalendarPageState::input(const CalendarMonthSummary& summary, const AppLocalizations& l10n) {
    CalendarMonthInput out;
    out.month = month_;
    out.days = summary.days;
    out.today = container_.read(todayProvider);
    const auto prefs = container_.read(festivalPrefsProvider);
    // Until the preferences are loaded, or if they fail, the set is empty and no festival is
    // filtered out.
    const std::set<std::string> disabled = prefs.hasData() ? prefs.value() : std::set<std::string>{};
    out.festivals = festivalCaptions(month_, disabled, !l10n.isEnglish(), l10n);
    const auto events = container_.read(contactEventsProvider(contactMonth()));
    const std::vector<ContactEvent> list = events.hasData() ? events.value() : std::vector<ContactEvent>{};
    out.contacts = contactCaptions(month_, list, l10n);
    return out;
}

} // namespace zp
