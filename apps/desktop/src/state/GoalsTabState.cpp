/*
 * Holds the state behind the week, month and year goal tabs and carries out their writes. A user
 * action becomes a step given to GoalsTabState::write, which runs it, then either records the
 * failure or calls the tab's reload, and emits changed. The week tab reloads by invalidating its
 * provider, while the month and year tabs load their own data through startLoad on the event loop.
 * The free functions turn dialog results into store updates and work out the current month and
 * year.
 */
#include "apps/desktop/src/state/GoalsTabState.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "core_data/stores/GoalYearView.h"
#include "core_domain/Dates.h"
#include "core_domain/Errors.h"

#include <QDateTime>
#include <QTimeZone>

namespace zp {

namespace {

// Noon UTC of today's calendar date lies inside that date's UTC month and year in every zone.
std::int64_t todayNoonUtc(ProviderContainer& container) {
    const std::string today = container.read(todayProvider);
    const auto date = parseIsoDate(today);
    // The month and year loads come here from inside their read callback, so there the exception
    // ends up as the load's error value.
    if (!date) throw InvalidArgumentError("today", "不是日期：" + today, today);
    return QDateTime(*date, QTime(12, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Posts the load to the event loop; a load overtaken by a newer one before it ran is dropped.
template <class T> void startLoad(QObject* owner, GoalsLoad<T>& load, std::function<T()> read,
                                  std::function<void()> done) {
    // Raising the number makes each load queued earlier fail the check below: of three reloads in
    // a row, only the third reads the store.
    const std::uint64_t generation = ++load.generation;
    // The last data travels inside the loading value, so the tab can go on showing it until the
    // read ends.
    load.value = AsyncValue<T>::loading(load.value.valueOrPrevious());
    // With owner as the context object, Qt drops the queued call if owner is destroyed first. The
    // lambda holds load by reference, so load must live as long as owner, as a member of it does.
    QMetaObject::invokeMethod(
        owner,
        [&load, generation, read = std::move(read), done = std::move(done)] {
            if (generation != load.generation) return;
            // When read() throws, the assignment has not happened, so load.value is still the
            // loading value and its previous data carries over into the error.
            if (const std::exception_ptr failure = caught([&] { load.value = AsyncValue<T>::data(read()); }))
                load.value = AsyncValue<T>::error(failure, load.value.valueOrPrevious());
            done();
        },
        Qt::QueuedConnection);
}

} // namespace

std::optional<std::string> trimmedOrNone(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t.toStdString();
}

QString goalsFailureText(const AppLocalizations& l10n) {
    return l10n.goalsOperationFailed();
}

std::optional<std::string> goalCategoryOfForm(const GoalFormResult& result) {
    // A category of spaces counts as missing: "  " with the domain "work" gives "work".
    if (result.category)
        if (auto category = trimmedOrNone(*result.category)) return category;
    return trimmedOrNone(result.domain);
}

// A blank field is left unset in the update and also named in clear, which tells "remove this"
// apart from "not touched". A missing start is only left unset and has no clear entry.
GoalUpdate goalUpdateFromForm(const GoalRow& goal, const GoalFormResult& result) {
    GoalUpdate u;
    u.title = result.title.trimmed().toStdString();
    u.note = trimmedOrNone(result.note);
    u.keywords = trimmedOrNone(result.keywords);
    u.domain = goalCategoryOfForm(result);
    // The form has no way to say "no horizon". For a goal without one, ultimate is therefore taken
    // as the untouched preset and left out, while a goal that has a horizon takes the form's
    // value, ultimate included.
    if (goal.horizon || result.horizon != GoalHorizon::ultimate) u.horizon = result.horizon;
    u.dueDate = result.dueDate;
    if (result.periodStart) u.periodStart = result.periodStart->toMSecsSinceEpoch();
    if (result.periodEnd) u.periodEnd = result.periodEnd->toMSecsSinceEpoch();
    if (!u.domain) u.clear.insert(GoalField::domain);
    if (!u.note) u.clear.insert(GoalField::note);
    if (!u.keywords) u.clear.insert(GoalField::keywords);
    if (!u.dueDate) u.clear.insert(GoalField::dueDate);
    if (!u.periodEnd) u.clear.insert(GoalField::periodEnd);
    return u;
}

QString goalDateText(std::optional<std::int64_t> millis) {
    if (!millis) return QStringLiteral("—");
    // Read in UTC because the periods are UTC too: a start at midnight UTC would show as the day
    // before in a zone west of it.
    const QDate d = QDateTime::fromMSecsSinceEpoch(*millis, QTimeZone::utc()).date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

GoalPeriod goalsCurrentMonth(ProviderContainer& container) {
    return GoalPeriod::fromStartMillis(todayNoonUtc(container), GoalPeriodUnit::month);
}

GoalPeriod goalsCurrentYear(ProviderContainer& container) {
    return GoalPeriod::fromStartMillis(todayNoonUtc(container), GoalPeriodUnit::year);
}

// ---- shared ----

GoalsTabState::GoalsTabState(ProviderContainer& container, QString tag, QObject* parent)
    : QObject(parent), container_(container), tag_(std::move(tag)) {}

// Read from the container on each call and not kept, so a store that the provider has replaced is
// not used by mistake.
GoalStore& GoalsTabState::store() { return *container_.read(goalStoreProvider); }

// A failure of the step comes back from attempt as a value, so callers see false and no exception;
// work done outside the step is not covered. On success reload comes before the signal, so a view
// that reads in its slot finds the value already invalidated or loading.
bool GoalsTabState::write(const std::function<void()>& step) {
    failed_ = false;
    if (auto failure = attempt(step)) {
        printFailure(tag_, *failure);
        failed_ = true;
        Q_EMIT changed();
        return false;
    }
    reload();
    Q_EMIT changed();
    return true;
}

// One goal is edited at a time: starting on another drops the first edit without writing it.
void GoalsTabState::startTitleEdit(const GoalRow& goal) {
    editingText_ = QString::fromStdString(goal.title);
    editingId_ = goal.id;
    Q_EMIT changed();
}

void GoalsTabState::submitTitleEdit(const GoalRow& goal, const QString& text) {
    // Turns away a submit that comes after the edit was cancelled, or a second one for the same
    // edit, since both find the id reset.
    if (editingId_ != goal.id) return;
    editingId_.reset();
    const std::string title = text.trimmed().toStdString();
    // A blank or unchanged title needs no write, but the field still has to close, hence the
    // signal here.
    if (title.empty() || title == goal.title) {
        Q_EMIT changed();
        return;
    }
    // The id is already reset, so the field closes even if this write fails; write emits changed
    // in both cases.
    write([&] { store().updateGoal(goal.id, {.title = title}); });
}

void GoalsTabState::cancelTitleEdit() {
    if (!editingId_) return;
    editingId_.reset();
    Q_EMIT changed();
}

void GoalsTabState::toggleDone(const GoalRow& goal) {
    // Worked out from the row handed in, not from the stored one, so two calls with the same stale
    // row write the same status twice.
    const GoalStatus next = goal.status == GoalStatus::done ? GoalStatus::active : GoalStatus::done;
    write([&] { store().updateGoal(goal.id, {.status = next}); });
}

void GoalsTabState::deleteGoal(const GoalRow& goal) {
    write([&] { store().deleteGoal(goal.id); });
}

void GoalsTabState::saveForm(const GoalRow& goal, const GoalFormResult& result) {
    // With the flag set, a blank title drops the whole save, the other fields included.
    if (blankFormTitleWritesNothing_ && result.title.trimmed().isEmpty()) return;
    const GoalUpdate update = goalUpdateFromForm(goal, result);
    write([&] { store().updateGoal(goal.id, update); });
}

// Emits nothing itself, because each tab resets its own fields after this call and then sends the
// signal.
void GoalsTabState::startVisit() {
    failed_ = false;
    editingId_.reset();
    editingText_.clear();
}

// ---- week ----

void GoalsWeekState::startVisit() {
    GoalsTabState::startVisit();
    // From here on the goals in the week view alone tell which monthly goals have been taken over,
    // so one whose weekly goal was deleted can be added again.
    adding_.clear();
    busy_ = false;
    Q_EMIT changed();
}

GoalsWeekState::GoalsWeekState(ProviderContainer& container, QObject* parent)
    : GoalsTabState(container, QStringLiteral("goals.week"), parent) {}

AsyncValue<GoalWeekView> GoalsWeekState::view() { return container_.read(goalWeekViewProvider); }

AsyncValue<std::vector<GoalRow>> GoalsWeekState::openMonthly() { return container_.read(monthOpenGoalsProvider); }

void GoalsWeekState::reload() { container_.invalidate(goalWeekViewProvider); }

bool GoalsWeekState::submitInput(const QString& text) {
    const std::string title = text.trimmed().toStdString();
    // write emits changed while busy_ is still set, so a slot that submits again from there is
    // turned away here.
    if (title.empty() || busy_) return false;
    busy_ = true;
    const GoalPeriod week = container_.read(goalCurrentWeekProvider);
    const bool made = write([&] {
        store().createGoal(GoalKind::weekly, title,
                           {.periodStart = week.startMillis(), .periodEnd = week.endMillis()});
    });
    busy_ = false;
    // The signal from write went out with busy_ still true; this one lets the view show the input
    // as free again.
    Q_EMIT changed();
    return made;
}

void GoalsWeekState::addFromMonthly(const GoalRow& monthly) {
    // Two guards keep a monthly goal from being added twice. This set covers the time until the
    // week view has been read again, and the loop below finds goals that the view already shows as
    // served. With no view loaded yet, the set is the only guard.
    if (adding_.count(monthly.id)) return;
    const auto current = view().valueOrPrevious();
    if (current)
        for (const GoalWeekItem& item : current->items)
            if (item.servedGoal && item.servedGoal->id == monthly.id) return;
    adding_.insert(monthly.id);
    const GoalPeriod week = container_.read(goalCurrentWeekProvider);
    const GoalDraft draft{.kind = GoalKind::weekly,
                          .title = monthly.title,
                          .periodStart = week.startMillis(),
                          .periodEnd = week.endMillis(),
                          .parentId = monthly.id,
                          .domain = monthly.domain,
                          .note = monthly.note,
                          .sourceId = monthly.id};
    auto saver = container_.read(goalDraftSaverProvider);
    // After a success the id stays in the set until the next visit; after a failure it is taken
    // out, so the user can try again.
    if (!write([&] { saver({draft}); })) adding_.erase(monthly.id);
}

// ---- month ----

GoalsMonthState::GoalsMonthState(ProviderContainer& container, QObject* parent)
    : GoalsTabState(container, QStringLiteral("goals.month"), parent) {
    // A virtual call in a constructor runs this class's own reload, not that of a subclass. The
    // load is only queued, so data() is still loading when the constructor returns.
    reload();
}

AsyncValue<std::vector<GoalRow>> GoalsMonthState::openYearly() { return container_.read(yearOpenGoalsProvider); }

void GoalsMonthState::reload() {
    startLoad<GoalsMonthData>(
        this, load_,
        [this] {
            GoalsMonthData data;
            // The period is worked out when the queued load runs, so a day that changed in between
            // is taken into account.
            data.view = store().monthView(period());
            // One lookup for each goal of the month. A goal that serves nothing still gets an
            // entry, with an empty list.
            for (const GoalRow& goal : data.view.goals) data.servedGoals[goal.id] = store().servedGoals(goal.id);
            return data;
        },
        [this] { Q_EMIT changed(); });
}

void GoalsMonthState::startVisit() {
    GoalsTabState::startVisit();
    adding_.clear();
    busy_ = false;
    reload();
    Q_EMIT changed();
}

bool GoalsMonthState::alreadyServed(const std::string& yearlyId) const {
    const auto& last = load_.value.valueOrPrevious();
    // Before the first load has ended there is nothing to search, and only adding_ stops a
    // repeated add.
    if (!last) return false;
    for (const auto& [id, served] : last->servedGoals)
        for (const GoalRow& goal : served)
            if (goal.id == yearlyId) return true;
    return false;
}

bool GoalsMonthState::submitInput(const QString& text) {
    const std::string title = text.trimmed().toStdString();
    if (title.empty() || busy_) return false;
    busy_ = true;
    const GoalPeriod month = period();
    const bool made = write([&] {
        store().createGoal(GoalKind::monthly, title,
                           {.periodStart = month.startMillis(), .periodEnd = month.endMillis()});
    });
    busy_ = false;
    Q_EMIT changed();
    return made;
}

void GoalsMonthState::addFromYearly(const GoalRow& yearly) {
    // adding_ bridges the gap between the write and the end of the queued reload, while
    // servedGoals does not yet hold the new goal.
    if (adding_.count(yearly.id) || alreadyServed(yearly.id)) return;
    adding_.insert(yearly.id);
    const GoalPeriod month = period();
    const GoalDraft draft{.kind = GoalKind::monthly,
                          .title = yearly.title,
                          .periodStart = month.startMillis(),
                          .periodEnd = month.endMillis(),
                          .parentId = yearly.id,
                          .domain = yearly.domain,
                          .note = yearly.note,
                          .sourceId = yearly.id};
    // The draft keeps its kind, monthly, whatever the method's name suggests.
    if (!write([&] { store().saveWeeklyDrafts({draft}); })) adding_.erase(yearly.id);
}

// ---- year ----

GoalsYearState::GoalsYearState(ProviderContainer& container, QObject* parent)
    : GoalsTabState(container, QStringLiteral("goals.year"), parent) {
    blankFormTitleWritesNothing_ = true;
    reload();
}

void GoalsYearState::reload() {
    startLoad<std::vector<GoalRow>>(
        this, load_, [this] { return loadGoalYearView(store(), period()).goals; }, [this] { Q_EMIT changed(); });
}

void GoalsYearState::startVisit() {
    GoalsTabState::startVisit();
    reload();
    Q_EMIT changed();
}

void GoalsYearState::createFromForm(const GoalFormResult& result) {
    const std::string title = result.title.trimmed().toStdString();
    if (title.empty()) return;
    const GoalPeriod year = period();
    NewGoal fields;
    fields.note = trimmedOrNone(result.note);
    fields.keywords = trimmedOrNone(result.keywords);
    fields.domain = goalCategoryOfForm(result);
    // Start and end fall back separately: a form with only an end keeps that end and takes the
    // current year's start.
    fields.periodStart = result.periodStart ? result.periodStart->toMSecsSinceEpoch() : year.startMillis();
    fields.periodEnd = result.periodEnd ? result.periodEnd->toMSecsSinceEpoch() : year.endMillis();
    fields.dueDate = result.dueDate;
    write([&] { store().createGoal(GoalKind::yearly, title, fields); });
}

void GoalsYearState::savePeriod(const GoalRow& goal, const GoalPeriodResult& result) {
    GoalUpdate update{.periodStart = result.startMillis, .periodEnd = result.endMillis};
    // An unset end alone could also mean that the stored one stays, so its removal is named
    // explicitly.
    if (!result.endMillis) update.clear.insert(GoalField::periodEnd);
    write([&] { store().updateGoal(goal.id, update); });
}

} // namespace zp
