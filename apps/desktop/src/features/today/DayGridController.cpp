/*
 * Keeps one day's plan rows with the slot layout drawn from them, and turns taps, keys, drops,
 * menu choices and drags into store writes. refresh() fills the rows, entries, window and layout
 * that the handlers look things up in; no handler edits them, so a write shows only after the next
 * refresh(). Handlers that open a dialog hold a guarded pointer to the view and test it before
 * going on. Writes go through write(), or through guard(), which also raises the busy flag that
 * several handlers check first. A resize runs begin, update, then end or cancel, and reaches the
 * store only at the end.
 */
#include "apps/desktop/src/features/today/DayGridController.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/features/today/DayWindowProvider.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/TimelineLauncher.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/features/today/DayGridPainters.h"
#include "core_data/stores/PlanItemDetails.h"
#include "core_data/stores/PlanItemReminders.h"
#include "core_domain/Clock.h"
#include "core_domain/EnumTraits.h"

#include <QDateTime>
#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace zp {

// Local time with the seconds dropped, so the result runs from 0 to 1439: 13:45:59 gives 13 * 60 +
// 45 = 825.
int currentMinuteOfDay() {
    const QTime t = QDateTime::fromMSecsSinceEpoch(nowMillis()).time();
    return t.hour() * 60 + t.minute();
}

// A row without a quadrant gives none before any code is looked up.
std::optional<Quadrant> quadrantOfRow(const PlanItemData& row) {
    if (!row.quadrant) return std::nullopt;
    return fromCode<Quadrant>(std::string_view(*row.quadrant));
}

// Reads no provider: there is nothing to show until the first refresh().
DayGridController::DayGridController(ProviderContainer& container, QWidget* view, std::string date)
    : container_(container), view_(view), date_(std::move(date)) {}

namespace {

// A to-do planned at a start without an estimate is stored with its end at its start; the
// grid shows it there one quarter hour long, so it lands nowhere else unseen. The row keeps
// its times.
const std::vector<PlanItemData>& shownRowsOf(const std::vector<PlanItemData>& rows,
                                             std::vector<PlanItemData>& widened) {
    // Both times must be set before they are compared; a row with only one of them is not a point.
    const auto point = [](const PlanItemData& r) { return r.plannedStart && r.plannedEnd && *r.plannedStart == *r.plannedEnd; };
    // Without such a row the caller's own vector is handed back and nothing is copied.
    if (std::none_of(rows.begin(), rows.end(), point)) return rows;
    widened = rows;
    for (PlanItemData& r : widened) {
        if (!point(r)) continue;
        // The start is pulled back so that the quarter hour still ends within the day: 1435
        // becomes 1425 to 1440, while 600 becomes 600 to 615.
        const std::int64_t start = std::min<std::int64_t>(*r.plannedStart, 1440 - 15);
        r.plannedStart = start;
        r.plannedEnd = start + 15;
    }
    // The result refers to one of the caller's two vectors, so both must outlive its use.
    return widened;
}

// Where the slots go depends only on the window and each entry's id and minutes.
bool sameTimes(const std::vector<GridEntry>& a, const std::vector<GridEntry>& b) {
    // Lists of different length are unequal, and so are the same entries in another order.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const GridEntry& x, const GridEntry& y) {
        return x.startMinute == y.startMinute && x.endMinute == y.endMinute && x.id == y.id;
    });
}

// The same placement with each segment's entry as read now: a tick or a new title needs no
// new layout.
std::shared_ptr<const SlotLayout> relabelled(const SlotLayout& layout, const std::vector<GridEntry>& entries) {
    // The keys are views into the ids held by entries, which must stay unchanged while the map is
    // in use.
    std::unordered_map<std::string_view, const GridEntry*> byId;
    byId.reserve(entries.size());
    for (const GridEntry& e : entries) byId.emplace(e.id, &e);
    // Works on a copy, because the old layout is shared as const and widgets may still be drawing
    // from it.
    auto next = std::make_shared<SlotLayout>(layout);
    // at() throws for an id that is not among the entries, so call this only after sameTimes() has
    // held for the entries the layout was made from.
    for (SlotSegment& s : next->segments) s.entry = *byId.at(s.entry.id);
    return next;
}

} // namespace

// Setting the same date again keeps the selection. For another date the rows and layout stay those
// of the old day until refresh() is called.
void DayGridController::setDate(std::string date) {
    if (date == date_) return;
    date_ = std::move(date);
    clearSelection();
}

// Returns false when the plan items have no data. Then only the layout is dropped, while rows_,
// rowIndex_ and entries_ keep what the last successful read left.
bool DayGridController::refresh() {
    window_ = container_.read(dayWindowProvider);
    today_ = container_.read(todayProvider);
    const auto rows = container_.read(planItemsProvider);
    hasData_ = rows.hasData();
    if (!hasData_) {
        layout_.reset();
        return false;
    }
    // Replacing the rows ends the life of pointers that rowOf() gave out earlier.
    rows_ = rows.value();
    rowIndex_.clear();
    // The index holds positions in rows_, so it is rebuilt along with it; for a repeated id the
    // first row wins.
    for (std::size_t i = 0; i < rows_.size(); ++i) rowIndex_.emplace(rows_[i].id, i);
    // The dates are compared as text, which gives the order of days only if they are written year
    // first with padded fields.
    future_ = date_ > today_;
    std::vector<PlanItemData> widened;
    // Widened times go into the entries alone. rows_ keeps the stored ones, which moves and
    // resizes start from. The current minute is passed for today only, and -1 for other days.
    std::vector<GridEntry> entries =
        gridEntriesOf(shownRowsOf(rows_, widened), date_, date_ == today_ ? currentMinuteOfDay() : -1, today_, window_);
    // The new entries are compared with those of the last read, so entries_ may be replaced only
    // after this. A layout dropped by a failed read, another window or a changed time leads to a
    // full layout.
    layout_ = layout_ && layout_->window == window_ && sameTimes(entries_, entries)
                  ? relabelled(*layout_, entries)
                  : std::make_shared<const SlotLayout>(layoutSlots(window_, entries));
    entries_ = std::move(entries);
    return true;
}

// Null for an id the day does not hold. The pointer leads into rows_ and is good only until the
// next refresh(), so code that opens a dialog copies what it needs first.
const PlanItemData* DayGridController::rowOf(const std::string& id) const {
    const auto it = rowIndex_.find(id);
    return it == rowIndex_.end() ? nullptr : &rows_[it->second];
}

// The minute under y, aligned down and kept within the window; the window's end itself is a
// possible result.
int DayGridController::minuteAt(double y) const {
    int m;
    if (layout_) {
        m = layout_->minuteAt(y);
    } else {
        const int rows = window_.endHour() - window_.startHour();
        // Without a layout the rows count as 44 high. Stopping 1 short of the bottom keeps y in
        // the last row: with a single row, y = 43 gives lround(43 / 44 * 60) = 59, not 60.
        const double clamped = std::clamp(y, 0.0, rows * 44.0 - 1);
        m = window_.startMinute() + int(std::lround(clamped / 44 * 60));
    }
    return std::clamp(alignMinuteDown(m, window_), window_.startMinute(), window_.endMinute());
}

// Unlike minuteAt(), the minute is not aligned down here, and it is held to the day rather than to
// the window.
int DayGridController::dropMinuteAt(const QString& kind, double topLeftY) const {
    const double y = kind == QLatin1String("plan") ? topLeftY - 2 : topLeftY;
    int m;
    if (layout_) {
        m = layout_->minuteAt(y);
    } else {
        const int rows = window_.endHour() - window_.startHour();
        m = window_.startMinute() + int(std::lround(std::clamp(y, 0.0, rows * 44.0 - 1) / 44 * 60));
    }
    // At most 1439, so that an end after the start still fits before 1440.
    return std::clamp(m, 0, 1439);
}

// The end is cut at the window's end but stays after the start. With a window ending at 1320, a
// start of 1300 and a length of 60 give 1320; a start of 1330 lies past the window and gives 1331.
int DayGridController::endFor(int minute, int duration) const {
    const int end = std::min(window_.endMinute(), minute + duration);
    if (end > minute) return end;
    return minute > 1439 ? 1440 : minute + 1;
}

// Made on first use. repos_ stays a member because the store is built on the object it points to.
TimelineStore& DayGridController::store() {
    if (!store_) {
        repos_ = container_.read(repositoriesProvider);
        store_ = std::make_unique<TimelineStore>(*repos_);
    }
    return *store_;
}

// A failed read is logged and gives an empty list, so the menu still opens, without habits. While
// a new read is under way the previous list serves.
std::vector<HabitData> DayGridController::activeHabits() const {
    const auto habits = container_.read(activeHabitsProvider);
    if (habits.hasError()) {
        qWarning().noquote() << QStringLiteral("day_grid: 习惯清单读取失败 ") + habits.errorText();
        return {};
    }
    return habits.valueOrPrevious().value_or(std::vector<HabitData>{});
}

// Falls back to the previous list, then to an empty one, so callers need no case for a pool that
// has not loaded.
std::vector<Todo> DayGridController::openTodos() const {
    const auto todos = container_.read(todoPoolProvider);
    return todos.valueOrPrevious().value_or(std::vector<Todo>{});
}

// Hands back the result of the guarded run, which deleteByDragOut() needs for its notice. It
// neither checks nor sets busy_.
bool DayGridController::write(const QString& tag, const std::function<void()>& step) {
    // The window's overlay host carries the failure, so it is made before the write.
    if (view_) OverlayHost::of(view_);
    return GuardedAction(tag).run(view_, step);
}

// busy_ is up only while the step runs, not while a dialog is open. Meanwhile the context menu,
// drops, range edits and both ways of deleting turn requests away.
bool DayGridController::guard(const QString& tag, const std::function<void()>& step) {
    busy_ = true;
    const bool ok = write(tag, step);
    busy_ = false;
    return ok;
}

// Used by the menu and by drops once a range is chosen. The current minute and today are read when
// the write runs, so time spent in the dialog does not make them old.
void DayGridController::scheduleTodo(const Todo& todo, const SlotRange& range) {
    guard(QStringLiteral("day_grid.create"), [&] {
        store().createFromTodo(date_, range.startMinute, range.endMinute, currentMinuteOfDay(),
                               container_.read(todayProvider), todo, range.reminder());
    });
}

// The counterpart of scheduleTodo() for habits; the store takes no current minute here.
void DayGridController::scheduleHabit(const HabitData& habit, const SlotRange& range) {
    guard(QStringLiteral("day_grid.create"), [&] {
        store().createFromHabit(date_, range.startMinute, range.endMinute, container_.read(todayProvider), habit,
                                range.reminder());
    });
}

// Asks in turn for what to schedule, for the range and, for a manual entry, for a title.
// Cancelling at any step writes nothing.
void DayGridController::onContextMenu(int minute) {
    if (busy_ || !view_) return;
    const QPointer<QWidget> alive = view_;
    const std::vector<Todo> todos = openTodos();
    const std::vector<HabitData> habits = activeHabits();
    std::set<std::string> slotted;
    // A failure here is printed and the menu opens anyway, with the ids gathered so far.
    if (auto error = attempt([&] {
            for (const auto& [id, slot] : store().slottedTodosOf(date_)) slotted.insert(id);
        }))
        printFailure(QStringLiteral("day_grid.slotted"), *error);
    const auto dialogs = container_.read(timelineLauncherProvider);
    const auto choice = dialogs->slotMenu(view_, habits, slotted, minute, todos);
    // The view may be gone by the time a dialog returns, so alive is tested before anything else
    // is touched.
    if (!alive || !choice) return;
    const auto range =
        dialogs->slotRange(view_, QString::fromStdString(date_), minute, std::nullopt, true, window_);
    if (!alive || !range) return;
    if (std::holds_alternative<SlotMenuManual>(*choice)) {
        const auto title = dialogs->slotTitle(view_, minute);
        if (!alive || !title) return;
        guard(QStringLiteral("day_grid.create"), [&] {
            store().createManual(date_, range->startMinute, range->endMinute, currentMinuteOfDay(),
                                 title->toStdString(), container_.read(todayProvider), "", range->reminder());
        });
    } else if (const auto* todo = std::get_if<SlotMenuTodo>(&*choice)) {
        scheduleTodo(todo->todo, *range);
    } else if (const auto* habit = std::get_if<SlotMenuHabit>(&*choice)) {
        scheduleHabit(habit->habit, *range);
    }
}

void DayGridController::onDrop(const QString& payload, double topLeftY) {
    // A drop during a write is taken and ignored.
    if (busy_ || !view_ || !layout_) return;
    const QStringList parts = payload.split(QLatin1Char(':'));
    if (parts.size() != 2) return;
    const QString kind = parts[0];
    const std::string id = parts[1].toStdString();
    const int minute = dropMinuteAt(kind, topLeftY);
    const QPointer<QWidget> alive = view_;
    const auto dialogs = container_.read(timelineLauncherProvider);
    const QString date = QString::fromStdString(date_);
    if (kind == QLatin1String("plan")) {
        const PlanItemData* row = rowOf(id);
        if (!row) return;
        // An item can belong to the day and still have no entry on the grid.
        const bool onGrid = std::any_of(entries_.begin(), entries_.end(), [&](const GridEntry& e) { return e.id == id; });
        if (onGrid && row->plannedStart && row->plannedEnd) {
            // The stored length, not the part the window shows.
            const int start = int(*row->plannedStart), end = int(*row->plannedEnd);
            // An item at 540 to 600 dropped at 615 goes to 615 to 675, or to 615 to 660 if the
            // window ends at 660.
            const int newEnd = endFor(minute, end - start);
            // A drop that changes neither time causes no write.
            if (minute == start && newEnd == end) return;
            guard(QStringLiteral("day_grid.move"), [&] { store().reschedule(id, minute, newEnd); });
            return;
        }
        // An item that has a start or an end but is not shown, or is shown without both, is left
        // as it is.
        if (onGrid || row->plannedStart || row->plannedEnd) return;
        // An unscheduled item from the strip: its range and reminder are asked for.
        const auto range = dialogs->slotRange(view_, date, minute, std::nullopt, true, window_);
        if (!alive || !range) return;
        guard(QStringLiteral("day_grid.schedule"), [&] {
            // The times are written before the reminder, which is set from the new start; if this
            // throws, the reminder is not saved. The call to store() also fills repos_, which the
            // reminder needs.
            store().reschedule(id, range->startMinute, range->endMinute);
            savePlanItemReminder(date_, id, *repos_, range->reminder(), range->startMinute);
        });
        return;
    }
    if (kind == QLatin1String("todo")) {
        const std::vector<Todo> todos = openTodos();
        auto it = std::find_if(todos.begin(), todos.end(), [&](const Todo& t) { return t.id == id; });
        // The item may have left the open list since the drag began; then the drop does nothing.
        if (it == todos.end()) return;
        const Todo todo = *it;
        const auto range = dialogs->slotRange(view_, date, minute, std::nullopt, true, window_);
        if (alive && range) scheduleTodo(todo, *range);
        return;
    }
    if (kind == QLatin1String("habit")) {
        const std::vector<HabitData> habits = activeHabits();
        auto it = std::find_if(habits.begin(), habits.end(), [&](const HabitData& h) { return h.id == id; });
        if (it == habits.end()) return;
        const HabitData habit = *it;
        const auto range = dialogs->slotRange(view_, date, minute, std::nullopt, true, window_);
        if (alive && range) scheduleHabit(habit, *range);
    }
}

// Takes only ids of the day last read. It goes through write(), so busy_ does not hold it back.
void DayGridController::setQuadrant(const std::string& planItemId, Quadrant quadrant) {
    if (!rowOf(planItemId)) return;
    auto repos = container_.read(repositoriesProvider);
    write(QStringLiteral("day_grid.quadrant"), [&] { repos->planItem.setQuadrant(planItemId, quadrant); });
}

// Does nothing on a future day or for an id the day does not hold.
void DayGridController::toggleStatus(const std::string& planItemId) {
    const PlanItemData* row = rowOf(planItemId);
    if (future_ || !row) return;
    // Only "done" goes back to pending; any other status becomes done. The status flipped is the
    // one from the last refresh().
    const PlanStatus next = row->status == "done" ? PlanStatus::pending : PlanStatus::done;
    auto repos = container_.read(repositoriesProvider);
    write(QStringLiteral("day_grid.status"), [&] { repos->planItem.setStatus(planItemId, next); });
}

// done is the state the to-do has now, so true marks it undone.
void DayGridController::toggleSourceTodo(const std::string& todoId, bool done) {
    const QPointer<QWidget> alive = view_;
    auto repos = container_.read(repositoriesProvider);
    write(QStringLiteral("day_grid.todo"), [&] {
        if (done) repos->todo.markUndone(todoId);
        else repos->todo.markDone(todoId);
    });
    if (!alive) return;
    // These providers are made to read again whether or not the write went through, so they end up
    // with what is stored.
    container_.invalidate(todoPoolProvider);
    container_.invalidate(todoPoolWithDoneProvider);
    container_.invalidate(slottedTodosProvider);
    container_.invalidate(dayTodosProvider);
}

// None if the row does not come from a to-do, carries no to-do id, or the day's to-dos are not
// loaded or do not hold that id.
std::optional<SourceTodoState> DayGridController::sourceTodoOf(const PlanItemData& row) const {
    if (row.sourceType != "todo" || !row.sourceTodoId || row.sourceTodoId->empty()) return std::nullopt;
    const auto todos = container_.read(dayTodosProvider);
    if (!todos.valueOrPrevious()) return std::nullopt;
    const auto found = todos.valueOrPrevious()->find(*row.sourceTodoId);
    if (found == todos.valueOrPrevious()->end()) return std::nullopt;
    return SourceTodoState{found->second, found->first};
}

// Gives no label, rather than a partial one, as long as the reference, the plan or its sections
// cannot be found.
std::optional<QString> DayGridController::learningProgressLabel(const GridEntry& entry,
                                                                const AppLocalizations& l10n) const {
    if (entry.origin != GridOrigin::learning) return std::nullopt;
    const PlanItemData* row = rowOf(entry.id);
    if (!row || !row->originRef) return std::nullopt;
    const QStringList parts = QString::fromStdString(*row->originRef).split(QLatin1Char(':'));
    // The reference needs at least three parts. From "x:m1:s:2" the material is "m1" and the
    // section "s:2".
    if (parts.size() <= 2) return std::nullopt;
    const std::string materialId = parts[1].toStdString();
    // Section ids may hold ":" themselves.
    const std::string sectionId = parts.mid(2).join(QLatin1Char(':')).toStdString();
    const auto plans = container_.read(learningActivePlansProvider).valueOrPrevious();
    if (!plans) return std::nullopt;
    auto plan = std::find_if(plans->begin(), plans->end(),
                             [&](const LearningPlanData& p) { return p.materialId == materialId; });
    if (plan == plans->end()) return std::nullopt;
    // Noted before the progress is read, so the key is kept even when there is no data yet.
    progressKeys_.insert({materialId, plan->id});
    const auto sections =
        container_.read(learningSectionProgressProvider(LearningProgressKey{materialId, plan->id})).valueOrPrevious();
    if (!sections || sections->empty()) return std::nullopt;
    int done = 0;
    // Stays empty if the section is not in the list; then no label is given, although the others
    // could be counted.
    std::optional<long long> order;
    for (const auto& s : *sections) {
        // The loop runs to the end even after the section is found, because done counts over the
        // whole list. Five sections with two done and a sort order of 3 pass 3, 5 and 2 to the
        // label.
        if (s.done) ++done;
        if (s.sectionId == sectionId) order = s.sortOrder;
    }
    if (!order) return std::nullopt;
    return l10n.dayGridLearningProgress(*order, int(sections->size()), done);
}

// The selection is stored before the listener runs, so the listener sees the new state. It gets
// true here and false from clearSelection(); selecting the same entry again calls nothing.
void DayGridController::select(const std::string& planItemId) {
    if (selected_ == planItemId) return;
    selected_ = planItemId;
    if (selectionListener_) selectionListener_(true);
}

// Without a selection the listener is not called, so this may be called freely.
void DayGridController::clearSelection() {
    if (!selected_) return;
    selected_.reset();
    if (selectionListener_) selectionListener_(false);
}

// The first tap selects, and a tap on the selected entry opens its details.
void DayGridController::onTap(const std::string& planItemId) {
    if (selected_ == planItemId) openDetail(planItemId);
    else select(planItemId);
}

// Returns whether the key was used up. Repeats from a held key are used up but not acted on, so
// holding Space does not flip the status over and over. Delete on an entry that is not selected
// returns false and is left to the caller.
bool DayGridController::onKey(const std::string& planItemId, int key, bool autoRepeat) {
    switch (key) {
    case Qt::Key_Space:
        if (!autoRepeat) toggleStatus(planItemId);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!autoRepeat) openDetail(planItemId);
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (selected_ != planItemId) return false;
        if (!autoRepeat) confirmDelete(planItemId);
        return true;
    default: return false;
    }
}

void DayGridController::deleteSelected() {
    if (!selected_) return;
    // A copy, because the selection can change or be cleared while confirmDelete() is still
    // working with the id.
    const std::string id = *selected_;
    // A selected entry that is no longer on the grid is not deleted from here.
    if (std::none_of(entries_.begin(), entries_.end(), [&](const GridEntry& e) { return e.id == id; })) return;
    confirmDelete(id);
}

void DayGridController::openDetail(const std::string& planItemId) {
    const PlanItemData* found = rowOf(planItemId);
    if (!found || !view_) return;
    // Copied because a refresh while the dialog is open would replace the row behind the pointer.
    const PlanItemData row = *found;
    auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const GridEntry& e) { return e.id == planItemId; });
    // The minutes shown on the grid come first, then the stored ones, then 540 (9:00) with an end
    // 30 minutes after the start. A to-do stored at 600 to 600 thus opens as 600 to 615.
    const int start = entry != entries_.end() ? entry->startMinute : int(row.plannedStart.value_or(540));
    const int end = entry != entries_.end() ? entry->endMinute : int(row.plannedEnd.value_or(start + 30));
    auto repos = container_.read(repositoriesProvider);
    std::optional<ReminderSelection> reminder;
    // If the reminders cannot be read, the failure is printed and the dialog opens without one. Of
    // several reminders the first counts.
    if (auto error = attempt([&] {
            const auto reminders = repos->reminder.listForTarget(planItemId);
            if (!reminders.empty())
                reminder = ReminderSelection{reminders.front().notifyPc != 0, reminders.front().notifyMobile != 0};
        }))
        printFailure(QStringLiteral("day_grid.reminders"), *error);
    const QPointer<QWidget> alive = view_;
    const std::string today = container_.read(todayProvider);
    const auto result = container_.read(timelineLauncherProvider)
                            ->planItemDetail(view_, row, QString::fromStdString(today), start, end, reminder, window_);
    if (!alive || !result) return;
    // Fetched before the write, because the step throws it when saving returns false; that way a
    // false result fails the step just as an exception does.
    const QString saveFailed = l10nOf(view_).dayGridDetailSaveFailed();
    write(QStringLiteral("day_grid.detail"), [&] {
        // A request to delete wins over edits made in the same dialog.
        if (result->deleteRequested) store().deletePlanItem(planItemId);
        else if (!savePlanItemDetails(*repos, row, *result, today)) throw std::runtime_error(saveFailed.toStdString());
    });
}

// Asks before deleting. The title goes into the message before the dialog opens, and the row
// pointer is not used after that.
void DayGridController::confirmDelete(const std::string& planItemId) {
    const PlanItemData* row = rowOf(planItemId);
    if (busy_ || !view_ || !row) return;
    const AppLocalizations& l = l10nOf(view_);
    ConfirmRequest request;
    request.title = l.dayGridDeleteTitle();
    request.message = l.dayGridDeleteMessage(QString::fromStdString(row->title));
    const QPointer<QWidget> alive = view_;
    const bool yes = container_.read(dialogsProvider)->confirm(view_, request);
    if (!alive || !yes) return;
    write(QStringLiteral("day_grid.delete"), [&] { store().deletePlanItem(planItemId); });
    // Clears the selection only if it is still this entry, for it may have moved while the dialog
    // was open. The result of the write does not matter here.
    if (alive && selected_ == planItemId) clearSelection();
}

// Counts as dragging out only if no target took the drop and the top left corner of the drag
// image, not the cursor, lies outside the grid. An empty grid rectangle gives nothing to judge by,
// so nothing is deleted.
void DayGridController::onDragEnded(const std::string& planItemId, bool accepted, const QPoint& imageTopLeftGlobal,
                                    const QRect& gridGlobal) {
    if (accepted || gridGlobal.isEmpty() || gridGlobal.contains(imageTopLeftGlobal)) return;
    deleteByDragOut(planItemId);
}

// Deletes without asking and shows a notice afterwards, but only if the write went through. The
// selection is cleared in either case.
void DayGridController::deleteByDragOut(const std::string& planItemId) {
    if (busy_ || !view_) return;
    const QPointer<QWidget> alive = view_;
    const bool ok = write(QStringLiteral("day_grid.drag_out"), [&] { store().deletePlanItem(planItemId); });
    if (!alive) return;
    if (selected_ == planItemId) clearSelection();
    if (ok)
        OverlayHost::of(view_).showMessage(QStringLiteral("day-grid-deleted-notice"), l10nOf(view_).dayGridDeleted(),
                                           OverlayHost::deletedShownFor);
}

// Offers the minutes shown on the grid as the range to edit; an entry that is not on the grid
// cannot be edited here.
void DayGridController::editRange(const std::string& planItemId) {
    if (busy_ || !view_) return;
    auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const GridEntry& e) { return e.id == planItemId; });
    if (entry == entries_.end()) return;
    const QPointer<QWidget> alive = view_;
    const auto range = container_.read(timelineLauncherProvider)
                           ->slotRange(view_, QString::fromStdString(date_), entry->startMinute, entry->endMinute,
                                       false, window_);
    if (!alive || !range) return;
    guard(QStringLiteral("day_grid.range"), [&] { store().reschedule(planItemId, range->startMinute, range->endMinute); });
}

// Common start of the three kinds of resize. It needs both stored times and takes those, not the
// part the window shows. A resize already under way is replaced; on false it is left alone.
bool DayGridController::startResize(const std::string& planItemId, SlotEdge edge) {
    const PlanItemData* row = rowOf(planItemId);
    if (!row || !row->plannedStart || !row->plannedEnd) return false;
    ResizeState r;
    r.id = planItemId;
    r.edge = edge;
    r.storedStart = r.previewStart = int(*row->plannedStart);
    r.storedEnd = r.previewEnd = int(*row->plannedEnd);
    resize_ = r;
    return true;
}

// Passes on only the id; the new place is asked for through segmentRectFor().
void DayGridController::resizeMoved() {
    if (resizeListener_ && resize_) resizeListener_(resize_->id);
}

// Needs a running resize. The moved edge stays within the day and at least a minute from the
// other: for 600 to 660, an end dragged to 590 becomes 601 and a start dragged to 700 becomes 659.
void DayGridController::movePreview(int minute) {
    ResizeState& r = *resize_;
    minute = std::clamp(minute, 0, 1440);
    if (r.edge == SlotEdge::start) r.previewStart = std::max(0, std::min(minute, r.previewEnd - 1));
    else r.previewEnd = std::min(1440, std::max(minute, r.previewStart + 1));
    resizeMoved();
}

// A vertical drag by the minute. It keeps the y where the drag began along with the stored minute
// of the edge, as the two need not match.
void DayGridController::beginResize(const std::string& planItemId, SlotEdge edge, double anchorY) {
    if (!startResize(planItemId, edge)) return;
    resize_->anchorY = anchorY;
    resize_->anchorMinute = edge == SlotEdge::start ? resize_->storedStart : resize_->storedEnd;
    resizeMoved();
}

// dy is the step since the last call and is added up. Adding the difference of two minutes to the
// edge keeps it from jumping when grabbed off centre: grabbed at 605 with the edge at 600 and
// dragged to 635, it goes to 630.
void DayGridController::updateResize(const std::string& planItemId, double dy) {
    if (!resize_ || resize_->id != planItemId || resize_->horizontal || resize_->hours || !layout_) return;
    resize_->dragY += dy;
    const int m = resize_->anchorMinute + (layout_->minuteAt(resize_->anchorY + resize_->dragY) -
                                           layout_->minuteAt(resize_->anchorY));
    movePreview(m);
}

// A sideways drag along the hour row. A width of zero or less becomes 1, so the conversion to
// minutes gets a positive one.
void DayGridController::beginEdgeResize(const std::string& planItemId, SlotEdge edge, double quarterWidth) {
    if (!startResize(planItemId, edge)) return;
    resize_->horizontal = true;
    resize_->quarterWidth = quarterWidth > 0 ? quarterWidth : 1;
    resizeMoved();
}

void DayGridController::updateEdgeResize(const std::string& planItemId, double dx) {
    if (!resize_ || resize_->id != planItemId || !resize_->horizontal) return;
    resize_->dragX += dx;
    // Worked out from the whole distance and added to the stored edge, not to the last preview, so
    // rounding does not build up over many small moves.
    const int delta = minuteDeltaOfDrag(resize_->dragX, resize_->quarterWidth);
    movePreview((resize_->edge == SlotEdge::start ? resize_->storedStart : resize_->storedEnd) + delta);
}

// A vertical drag in whole hours; the flag keeps updateResize() from handling the same drag by the
// minute.
void DayGridController::beginEdgeVerticalResize(const std::string& planItemId, SlotEdge edge, double originY) {
    if (!startResize(planItemId, edge)) return;
    resize_->hours = true;
    resize_->anchorY = originY;
    resizeMoved();
}

void DayGridController::updateEdgeVerticalResize(const std::string& planItemId, double dy) {
    if (!resize_ || resize_->id != planItemId || !resize_->hours || !layout_) return;
    resize_->dragY += dy;
    const int minutes = layout_->minuteAt(resize_->anchorY + resize_->dragY) - layout_->minuteAt(resize_->anchorY);
    // Rounds to the nearest hour with halves away from zero: 85 minutes move the edge by 60, 90 by
    // 120. The edge keeps its minutes past the hour unless movePreview() limits it.
    const int hours = int(std::lround(minutes / 60.0));
    movePreview((resize_->edge == SlotEdge::start ? resize_->storedStart : resize_->storedEnd) + hours * 60);
}

// Ends the resize of this entry and writes the new edge if it moved.
void DayGridController::endResize(const std::string& planItemId) {
    if (!resize_ || resize_->id != planItemId) return;
    const ResizeState r = *resize_;
    // Cleared before the listener is called, so the listener already gets the rectangle without
    // the preview; the copy in r serves the write.
    resize_.reset();
    if (resizeListener_) resizeListener_(r.id);
    const bool start = r.edge == SlotEdge::start;
    const int minute = start ? r.previewStart : r.previewEnd;
    if (minute == (start ? r.storedStart : r.storedEnd)) return;
    guard(QStringLiteral("day_grid.resize"), [&] { store().resize(r.id, r.edge, minute); });
}

// Drops the preview without a write. The id is copied first because the listener needs it after
// the state is gone.
void DayGridController::cancelResize() {
    if (!resize_) return;
    const std::string id = resize_->id;
    resize_.reset();
    if (resizeListener_) resizeListener_(id);
}

// The rectangle the layout gives, adjusted for the entry being resized. Without a layout it is
// empty.
QRectF DayGridController::segmentRectFor(const SlotSegment& s, double width) const {
    if (!layout_) return {};
    const QRectF base = segmentRectOf(*layout_, s, width);
    if (!resize_ || resize_->id != s.entry.id) return base;
    const ResizeState& r = *resize_;
    const bool start = r.edge == SlotEdge::start;
    // Only the segment holding the dragged edge follows.
    if ((start && s.up) || (!start && s.down)) return base;
    // For a vertical drag the whole tile is shifted by the distance between the old and the
    // previewed edge; its size stays the same.
    if (!r.horizontal) {
        const int old = start ? r.storedStart : r.storedEnd;
        const int preview = start ? r.previewStart : r.previewEnd;
        return base.translated(0, layout_->yOfMinute(preview) - layout_->yOfMinute(old));
    }
    const double quarter = width / 4;
    if (quarter <= 0) return base;
    const int rowStart = s.rowStartMinute;
    // The dragged edge is drawn only within this segment's hour row and at least a minute from the
    // other edge, even if the preview goes further.
    const int leftMinute = start ? std::clamp(r.previewStart, rowStart, s.endMinute - 1) : s.startMinute;
    const int rightMinute = start ? s.endMinute : std::clamp(r.previewEnd, s.startMinute + 1, rowStart + 60);
    // With a width of 400 a quarter is 100. In the row starting at 600, an end previewed at 645
    // puts the right side at 45 / 15 * 100 = 300, less the inset; it never falls left of the left
    // side, so the width is not negative.
    const double left = (leftMinute - rowStart) / 15.0 * quarter + SlotLayout::tileInset;
    const double right = std::max(left, (rightMinute - rowStart) / 15.0 * quarter - SlotLayout::tileInset);
    return QRectF(left, base.top(), right - left, base.height());
}

} // namespace zp
