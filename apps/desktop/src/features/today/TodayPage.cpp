/*
 * Shows the selected date as a loading bar, an error, a note that there is no log, or the body, by
 * the state of the day's log. refresh() makes that choice whenever the log, the selected date or
 * today changes. The day-changing actions only write selectedDateProvider and the page follows
 * through its listener. The body is built with the first matching log, then hidden or given new
 * dates rather than replaced. The window-wide page keys are switched on and off by syncKeys() as
 * the focus moves.
 */
#include "apps/desktop/src/features/today/TodayPage.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/today/TodayBody.h"
#include "apps/desktop/src/foundation/controls/TodayNotice.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/controls/CalendarStyle.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/foundation/dialogs/TodoLauncher.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_domain/Dates.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace zp {

TodayPage::TodayPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("today-page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    loading_ = thinProgressBar(this);
    loading_->setObjectName(QStringLiteral("today-loading"));
    error_ = selectableErrorLabel(QStringLiteral("today-error"), this);
    error_->setContentsMargins(0, 16, 0, 16);
    note_ = new ShellLabel(QString(), &ThemeTokens::faint, this);
    note_->setObjectName(QStringLiteral("today-no-log"));
    note_->setFont(shellFont(this, ShellFace::ui, 12.5));
    note_->setContentsMargins(0, 16, 0, 16);
    column->addWidget(loading_);
    column->addWidget(error_);
    column->addWidget(note_);

    // arrow marks the keys that a text field needs for its cursor; they get a stricter rule in
    // syncKeys().
    struct Key {
        QKeySequence sequence;
        std::function<void()> run;
        bool arrow;
    };
    const Key keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), [this] { newTodo(); }, false},
        {QKeySequence(Qt::CTRL | Qt::Key_D), [this] { checkInFirstHabit(); }, false},
        {QKeySequence(Qt::CTRL | Qt::Key_T), [this] { goToday(); }, false},
        {QKeySequence(Qt::Key_Left), [this] { shiftDay(-1); }, true},
        {QKeySequence(Qt::Key_Right), [this] { shiftDay(1); }, true},
    };
    // Scoped to the window and switched by where the focus is, not to the page's children:
    // right after start the shell holds the focus, and the page keys work from there too.
    for (const Key& key : keys) {
        auto* shortcut = new QShortcut(key.sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, key.run);
        keys_.push_back(shortcut);
        // Arrow keys are in both lists: keys_ is what syncKeys() walks, arrowKeys_ only tells
        // which of them follow the stricter rule.
        if (key.arrow) arrowKeys_.push_back(shortcut);
    }
    connect(qApp, &QApplication::focusChanged, this, [this] { syncKeys(); });
    // Sets the state for the focus as it is now, as focusChanged reports only later moves.
    syncKeys();

    container_.listen(dayLogProvider, this, [this] { refresh(); });
    container_.listen(selectedDateProvider, this, [this] { refresh(); });
    container_.listen(todayProvider, this, [this] { refresh(); });
    // The notice outlives the page's dates; reading it here keeps it alive.
    container_.listen(todayNoticeProvider, this, [] {});
    refresh();
}

// Null until a first log has built the body. A body hidden for want of a log still gives its grid,
// which keeps the last date it was set to.
DayGrid* TodayPage::grid() const { return body_ ? body_->grid() : nullptr; }

// With no focus widget the keys apply; with the focus in another window, such as a dialog, they do
// not.
bool TodayPage::keysApply() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return true;
    if (focus->window() != window()) return false;
    // Inside the page, on the shell around it (which keeps the focus when nothing else has
    // it), or on the page's date bar; not in the rails or an overlay beside it.
    if (focus == this || isAncestorOf(focus) || focus->isAncestorOf(this)) return true;
    // The date bar is known only by its object name, so renaming it there would switch the page
    // keys off while it has the focus.
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (w->objectName() == QLatin1String("date-bar")) return true;
    return false;
}

// In a text field on the page Ctrl+N still works, but Left and Right are off and move the cursor
// instead of the day.
void TodayPage::syncKeys() {
    const bool on = keysApply();
    const bool arrows = on && !isTextInputFocused();
    for (QShortcut* shortcut : keys_)
        shortcut->setEnabled(std::find(arrowKeys_.begin(), arrowKeys_.end(), shortcut) != arrowKeys_.end() ? arrows
                                                                                                           : on);
}

// hadIt has to be taken before the body is hidden or changed, since hiding a focused widget moves
// the focus away. A focus still within the page is left where it is.
void TodayPage::keepFocus(bool hadIt) {
    // A tile of the old day may have held the focus; the page takes it so the keys go on.
    if (!hadIt || !isVisible()) return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window() || !(focus == this || isAncestorOf(focus))) setFocus(Qt::OtherFocusReason);
}

void TodayPage::refresh() {
    const std::string date = container_.read(selectedDateProvider);
    // ISO dates are zero-padded, so comparing them as text gives calendar order: month 09 sorts
    // before month 10.
    const bool future = date > container_.read(todayProvider);
    const AsyncValue<std::optional<DayLogData>> log = container_.read(dayLogProvider);
    // A re-read of the shown date's log (after any day-log write) keeps the body as it is.
    if (log.isLoading() && body_ && bodyDate_ == date && bodyFuture_ == future) {
        loading_->hide();
        error_->hide();
        note_->hide();
        return;
    }
    // A log of another date (the provider has not caught up yet) counts as none.
    const bool hasLog = log.hasData() && log.value() && log.value()->date == date;
    // At most one of the bar, the error and the note is meant for a state: loading, failed, or
    // loaded without a log for this date.
    loading_->setVisible(log.isLoading());
    error_->setVisible(log.hasError());
    if (log.hasError()) error_->setText(log.errorText());
    note_->setVisible(log.hasData() && !hasLog);
    QWidget* focus = QApplication::focusWidget();
    // Sampled here, ahead of the hide() and setDate() calls below that can take the focus from a
    // child.
    const bool hadFocus = focus && (focus == this || isAncestorOf(focus));
    if (!hasLog) {
        // Kept for the next date: a date change updates the body, it never builds a new one.
        if (body_) body_->hide();
        keepFocus(hadFocus);
        relabel();
        return;
    }
    const bool minimal = log.value()->mode == "minimal";
    if (!body_) {
        body_ = new TodayBody(container_, date, future, minimal, this);
        layout()->addWidget(body_);
    } else {
        // Returns at once when date and flag are unchanged, so a re-read log of the same day costs
        // nothing here.
        body_->setDate(date, future);
    }
    // Remembered for the check on loading logs above, and set only when the body really shows this
    // date.
    bodyDate_ = date;
    bodyFuture_ = future;
    // setDate() carries no mode, and two days, or two reads of one day, can differ in it.
    body_->setMinimal(minimal);
    body_->show();
    keepFocus(hadFocus);
    relabel();
}

// Covers only the page's own note; the body sets its texts itself.
void TodayPage::relabel() {
    if (!L10nScope::find(this)) return;
    note_->setText(L10nScope::of(this).reviewNoDayLog());
}

// A new parent can bring an L10nScope within reach that was missing at construction, so the note
// is labelled then as well.
void TodayPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) relabel();
}

void TodayPage::newTodo() { container_.read(todoLauncherProvider)->quickTodo(this); }

void TodayPage::goToday() { container_.set(selectedDateProvider, container_.read(todayProvider)); }

// Steps from the selected date, not from today: -1 is the day before the one shown, 1 the day
// after. Future days are allowed.
void TodayPage::shiftDay(int days) {
    container_.set(selectedDateProvider, shiftIsoDate(container_.read(selectedDateProvider), days));
}

// Checks in the first active habit not yet done on the selected date. Each way out leaves a
// notice: future day, failed read, nothing left, failed write or success.
void TodayPage::checkInFirstHabit() {
    const AppLocalizations& l = L10nScope::of(this);
    auto notify = [this](const QString& text) { container_.set(todayNoticeProvider, std::optional<QString>(text)); };
    const std::string date = container_.read(selectedDateProvider);
    if (date > container_.read(todayProvider)) {
        notify(l.todayCheckinFuture());
        return;
    }
    std::shared_ptr<ZenPlotRepositories> repos;
    std::vector<HabitData> habits;
    std::set<std::string> done;
    // Both reads sit in one attempt, so a failure in either ends here before anything is written.
    // repos is declared outside because the write below uses it too.
    if (const auto error = attempt([&] {
            repos = container_.read(repositoriesProvider);
            habits = repos->habit.listActive();
            for (const HabitCheckinData& checkin : repos->habit.listCheckinsRange(date, date))
                if (checkin.status == "done") done.insert(checkin.habitId);
        })) {
        printFailure(QStringLiteral("today.checkin"), *error);
        notify(l.todayHabitDataFailedPrefix() + *error);
        return;
    }
    // With habits A, B and C and only A done, this picks B. A check-in whose status is not "done"
    // does not count, so such a habit is picked again on the next press.
    const auto first = std::find_if(habits.begin(), habits.end(),
                                    [&](const HabitData& habit) { return !done.count(habit.id); });
    if (first == habits.end()) {
        notify(l.todayCheckinNone());
        return;
    }
    if (const auto error = attempt([&] { repos->habit.incrementCheckinAndBackfill(date, first->id); })) {
        printFailure(QStringLiteral("today.checkin"), *error);
        notify(l.todayCheckinFailedPrefix() + *error);
        return;
    }
    // Runs only after a successful write, so that what the providers read before it is not shown
    // any longer.
    invalidateHabitCheckinProviders(container_);
    notify(l.todayCheckinDonePrefix() + QString::fromStdString(first->name));
}

} // namespace zp
