/*
 * Shows the active habits for the selected date, each with a done mark, a draggable name and its
 * check-in controls. A change in the habits, the check-ins, the selected date or today rebuilds
 * the whole list, while a row also listens to its own progress and updates in place. A click
 * writes through the habit repository and then invalidates the check-in providers, so new counts
 * and marks arrive through those listeners and are never set by the click itself.
 */
#include "apps/desktop/src/widgets/today/HabitOverviewPanel.h"

#include "apps/desktop/src/app/GuardedAction.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/today/GhostAction.h"
#include "apps/desktop/src/pages/today/TodayNotice.h"
#include "apps/desktop/src/state/HabitProviders.h"
#include "apps/desktop/src/widgets/today/TodayRailBits.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <set>

namespace zp {

RailHabitCheckin::RailHabitCheckin(ProviderContainer& container, const HabitData& habit, std::string date,
                                   bool allowCheckin, QWidget* parent)
    : QWidget(parent), container_(container), habit_(habit), date_(std::move(date)), allow_(allowCheckin) {
    const QString id = QString::fromStdString(habit_.id);
    const AppLocalizations& l = l10nOf(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    progress_ = new ShellLabel(QString(), &ThemeTokens::meta, this);
    progress_->setObjectName(QStringLiteral("today-habit-progress-") + id);
    progress_->setFont(shellFont(this, ShellFace::mono, 11));
    row->addWidget(progress_, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    // Both stay empty when check-in is not allowed, so the buttons get no action to run. apply()
    // tests allow_ again because it is public and can be called without a button.
    std::function<void()> checkin, undo;
    if (allow_) {
        checkin = [this] { apply(false); };
        undo = [this] { apply(true); };
    }
    checkin_ = new GhostAction(QStringLiteral("today-habit-checkin-") + id, l.habitCheckin(), checkin, true, this);
    row->addWidget(checkin_, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    undo_ = new GhostAction(QStringLiteral("today-habit-checkin-undo-") + id, l.habitUndo(), undo, true, this);
    row->addWidget(undo_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The query is built from the habit and date fixed at construction, so a row never moves to
    // another date; the panel makes new rows instead. refresh() must build the same query, or the
    // row would listen to one provider and show another.
    container_.listen(habitProgressProvider(HabitProgressQuery::of(habit_, date_)), this, [this] { refresh(); });
    refresh();
}

// Progress that is still loading or has failed counts as 0: the label is blank, the colour is the
// plain one and undo is hidden until data arrives.
void RailHabitCheckin::refresh() {
    const auto value = container_.read(habitProgressProvider(HabitProgressQuery::of(habit_, date_)));
    const std::int64_t count = value.hasData() ? value.value().count : 0;
    progress_->setText(value.hasData() ? habitProgressLabel(l10nOf(this), value.value()) : QString());
    progress_->setColour(count > 0 ? &ThemeTokens::accentLine : &ThemeTokens::meta);
    // The undo button and its gap show only with something to undo.
    undo_->setVisible(count > 0);
    // Index 3 is the gap before undo: the layout holds progress, gap, check-in, gap, undo as items
    // 0 to 4. Adding or reordering items in the constructor must change this index too, since
    // spacerItem() is null for a widget item. A spacer's new size takes effect only once the
    // layout is invalidated.
    layout()->itemAt(3)->spacerItem()->changeSize(count > 0 ? 4 : 0, 0);
    layout()->invalidate();
}

void RailHabitCheckin::apply(bool undo) {
    if (!allow_) return;
    const QPointer<RailHabitCheckin> self(this);
    // What the write and the notice need is taken into locals up front, because invalidating the
    // providers can make the panel rebuild and replace this row before attempt() returns. Code
    // after that point must not use members.
    ProviderContainer& container = container_;
    const AppLocalizations& l = l10nOf(this);
    const std::string date = date_, habitId = habit_.id;
    const auto error = attempt([&] {
        HabitRepository& habits = container.read(repositoriesProvider)->habit;
        if (undo) habits.decrementCheckinAndBackfill(date, habitId);
        else habits.incrementCheckinAndBackfill(date, habitId);
        // Placed after the write inside the same attempt, so a write that throws leaves the
        // providers as they were.
        invalidateHabitCheckinProviders(container);
    });
    if (!error) return;
    printFailure(QStringLiteral("today.habit_checkin"), *error);
    // The notice outlives this row, which the refresh may already have replaced.
    container.set(todayNoticeProvider, std::optional<QString>(l.todayCheckinFailedPrefix() + *error));
}

HabitOverviewPanel::HabitOverviewPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("habit-overview-panel"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    auto follow = [this] { rebuild(); };
    container_.listen(activeHabitsProvider, this, follow);
    container_.listen(habitCheckinsProvider, this, follow);
    container_.listen(selectedDateProvider, this, follow);
    // Today matters as well as the selected date, because a new day can open check-in for a date
    // that was still in the future when the rows were built.
    container_.listen(todayProvider, this, follow);
    rebuild();
}

void HabitOverviewPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The texts are fixed when the rows are made, so a new language needs new rows.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

// The old rows go first, so each early return leaves a single note in the panel. An error in
// either provider wins over loading in the other, and the list is built only when both have data.
void HabitOverviewPanel::rebuild() {
    clearRows(rows_);
    const AppLocalizations& l = l10nOf(this);
    const auto habitsValue = container_.read(activeHabitsProvider);
    const auto checkinsValue = container_.read(habitCheckinsProvider);
    if (habitsValue.hasError() || checkinsValue.hasError()) {
        rows_->addWidget(makeRailNote(QStringLiteral("habit-overview-error"), l.todayHabitLoadFailed(), true, 12.5, this));
        return;
    }
    if (!habitsValue.hasData() || !checkinsValue.hasData()) {
        rows_->addWidget(makeRailNote(QStringLiteral("habit-overview-loading"), l.todayHabitLoading(), false, 12.5, this));
        return;
    }
    const std::vector<HabitData> habits = habitsValue.value();
    if (habits.empty()) {
        rows_->addWidget(makeRailNote(QStringLiteral("habit-overview-empty"), l.todayHabitEmpty(), false, 12.5, this));
        return;
    }
    // Only the status "done" sets the mark; a check-in record with another status leaves the habit
    // open. The set also folds several records of one habit into one.
    std::set<std::string> done;
    for (const HabitCheckinData& checkin : checkinsValue.value())
        if (checkin.status == "done") done.insert(checkin.habitId);
    const std::string date = container_.read(selectedDateProvider);
    // The dates are compared as text, which follows the calendar only for zero-padded
    // year-month-day strings. With today at 2024-05-10, the date 2024-05-09 allows check-in and
    // 2024-05-11 does not.
    const bool open = date <= container_.read(todayProvider);
    for (const HabitData& habit : habits) {
        const QString id = QString::fromStdString(habit.id);
        const QString name = QString::fromStdString(habit.name);
        const bool isDone = done.count(habit.id) > 0;
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        // Only the mark and the name sit inside the drag source. The check-in controls are its
        // sibling in the row, so pressing them is not a press on the drag source. The pixmap
        // callback may hold row because row is the parent of the source and outlives it.
        auto* source = new DragSourceRow(QStringLiteral("overview-habit-") + id, QStringLiteral("habit:") + id,
                                         DragSourceRow::Grab::topLeftAtPointer,
                                         [row, name] { return dragChipPixmap(row, name); }, row);
        auto* content = new QHBoxLayout(source);
        content->setContentsMargins(0, 0, 0, 0);
        content->setSpacing(6);
        auto* mark = new ShellLabel(isDone ? QStringLiteral("✓") : QStringLiteral("○"),
                                    isDone ? &ThemeTokens::ink : &ThemeTokens::faint, source);
        mark->setObjectName(QStringLiteral("overview-habit-mark-") + id);
        mark->setFont(shellFont(this, ShellFace::mono, 12));
        content->addWidget(mark);
        auto* label = new ElidedLabel(name, isDone ? &ThemeTokens::ink : &ThemeTokens::meta, source, 0);
        label->setObjectName(QStringLiteral("overview-habit-name-") + id);
        label->setFont(shellFont(this, ShellFace::ui, 12.5));
        content->addWidget(label, 1);
        line->addWidget(source, 1);
        line->addWidget(new RailHabitCheckin(container_, habit, date, open, row));
        rows_->addWidget(row);
        // A widget created under a visible parent starts hidden; this shows the row at once when
        // the rebuild happens on screen.
        row->show();
    }
}

} // namespace zp
