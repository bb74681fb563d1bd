/*
 * Puts a date bar, a month header, the month grid and the day plan on one page and keeps header
 * and grid in step with the shown month. refresh is the one path for updates: it follows the
 * month's providers, sets the texts, then shows progress, error or body by the state of the month
 * summary. The header buttons change state_ first and then call refresh; provider changes and a
 * language change call it directly. A click on a day only writes the selected date and leaves the
 * shown month as it is.
 */
#include "apps/desktop/src/features/calendar/CalendarPage.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/calendar/CalendarDayPlan.h"
#include "apps/desktop/src/features/calendar/CalendarHeaderButton.h"
#include "apps/desktop/src/features/calendar/CalendarMonthView.h"
#include "apps/desktop/src/foundation/controls/CalendarStyle.h"
#include "apps/desktop/src/state/CalendarProviders.h"
#include "apps/desktop/src/state/controls/DateBar.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zp {

CalendarPage::CalendarPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), state_(container) {
    setObjectName(QStringLiteral("calendar-page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new DateBar(container_, {}, this));

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    title_ = reviewLabel(QStringLiteral("calendar-title"), &ThemeTokens::ink, 22, this, QFont::DemiBold);
    title_->setFont(shellFont(this, ShellFace::display, textSizeOf(this, &AppTextTheme::titleLarge, 22), QFont::DemiBold));
    monthLabel_ = reviewLabel(QStringLiteral("calendar-month-label"), &ThemeTokens::meta, 13, this);
    monthLabel_->setFont(monoFont(13));
    titles->addWidget(title_);
    titles->addWidget(monthLabel_);
    header->addLayout(titles);
    header->addStretch(1);
    prev_ = new CalendarHeaderButton(QStringLiteral("calendar-prev-month"), CalendarHeaderButton::Chevron::left, this);
    next_ = new CalendarHeaderButton(QStringLiteral("calendar-next-month"), CalendarHeaderButton::Chevron::right, this);
    today_ = new CalendarHeaderButton(QStringLiteral("calendar-today-button"), CalendarHeaderButton::Chevron::none, this);
    for (auto* button : {prev_, next_, today_}) header->addWidget(button, 0, Qt::AlignVCenter);
    column->addLayout(header);

    loading_ = thinProgressBar(this);
    error_ = selectableErrorLabel(QStringLiteral("calendar-error"), this);
    column->addWidget(loading_);
    column->addWidget(error_);

    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(16);
    monthView_ = new CalendarMonthView(body_);
    dayPlan_ = new CalendarDayPlan(container_, body_);
    body->addWidget(monthView_);
    body->addWidget(dayPlan_);
    column->addWidget(body_);
    column->addStretch(1);

    // shiftMonth only changes the key in state_; refresh then follows and shows the new month.
    connect(prev_, &QAbstractButton::clicked, this, [this] {
        state_.shiftMonth(-1);
        refresh();
    });
    connect(next_, &QAbstractButton::clicked, this, [this] {
        state_.shiftMonth(1);
        refresh();
    });
    connect(today_, &QAbstractButton::clicked, this, [this] {
        state_.goToday();
        refresh();
    });
    connect(monthView_, &CalendarMonthView::dayPicked, this, [this](const QString& date) {
        // No refresh is needed here, because the grid's input does not depend on the selected
        // date.
        pick_.run(this, [&] { state_.pickDay(date.toStdString()); });
    });
    // These two listeners do not depend on the month and are set up once, unlike those in follow.
    container_.listen(todayProvider, this, [this] { refresh(); });
    container_.listen(festivalPrefsProvider, this, [this] { refresh(); });
    // The title and the buttons have no text until this first run.
    refresh();
}

void CalendarPage::follow() {
    // refresh also runs on each notification, so this keeps the listeners while the month is the
    // same. The check for an empty list lets the first call through.
    if (followedMonth_ == state_.month() && !following_.empty()) return;
    // Dropping a connection handle does not disconnect it, so clearing the list alone would leave
    // the old month's listeners active.
    for (const auto& c : following_) disconnect(c);
    following_.clear();
    followedMonth_ = state_.month();
    auto again = [this] { refresh(); };
    following_.push_back(container_.listen(calendarMonthProvider(state_.month()), this, again));
    // Contact events are followed by month number, without the year.
    following_.push_back(container_.listen(contactEventsProvider(state_.contactMonth()), this, again));
}

void CalendarPage::refresh() {
    // Runs before the summary is read, so the listeners already belong to the month that is read.
    follow();
    relabel();
    const auto summary = state_.summary();
    loading_->setVisible(summary.isLoading());
    error_->setVisible(summary.hasError());
    body_->setVisible(summary.hasData());
    if (summary.hasError()) error_->setText(errorTextOf(summary));
    // Without data the grid is hidden and keeps its previous content.
    if (summary.hasData()) {
        const CalendarMonthSummary loaded = summary.value();
        monthView_->setMonth(state_.input(loaded, l10nOf(this)));
    }
}

// Runs on every refresh and not only on a language change, since the month label follows the shown
// month.
void CalendarPage::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    title_->setText(l10n.calendarTitle());
    monthLabel_->setText(l10n.calendarMonthLabel(QString::fromStdString(state_.month())));
    prev_->setLabel(QString(), l10n.calendarPrevMonth());
    next_->setLabel(QString(), l10n.calendarNextMonth());
    today_->setLabel(l10n.calendarTodayButton(), QString());
}

// The grid rebuilds itself on this event too, but from its stored captions; only refresh computes
// them anew.
void CalendarPage::changeEvent(QEvent* event) {
    // The captions depend on the language: English shows no lunar festivals.
    if (event->type() == QEvent::LanguageChange) refresh();
    QWidget::changeEvent(event);
}

} // namespace zp
