/*
 * Lists the to-do pool in the rail, grouped by due date, and lets a to-do without a slot be
 * dragged or planned through a dialog. Provider changes enter at refresh(), which drops those that
 * would not alter the rows; the others reach rebuild(), which sorts the pool into pending_ and
 * builds a first batch. Further batches are queued on the event loop, and generation_ ties each to
 * the rebuild that started it. planToMain() stores the chosen plan and invalidates the providers,
 * so the rail changes through the same listeners and not directly.
 */
#include "apps/desktop/src/widgets/today/TodoRailPanel.h"

#include "apps/desktop/src/app/GuardedAction.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"
#include "apps/desktop/src/widgets/common/OverlayHost.h"
#include "apps/desktop/src/widgets/common/PriorityHoverBubble.h"
#include "apps/desktop/src/widgets/today/TodayRailBits.h"
#include "core_domain/Errors.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <numeric>

namespace zp {

namespace {

// A calendar page with a tick, 14 px, in a 20 x 20 button.
class PlanIconButton : public QAbstractButton {
public:
    PlanIconButton(const QString& key, const QString& tooltip, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(key);
        setToolTip(tooltip);
        // The button draws its icon and has no text, so the tooltip doubles as the name for
        // assistive tools.
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves; without it the
        // underMouse() colour in paintEvent() could stay stale.
        setAttribute(Qt::WA_Hover);
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTokens& t = ThemeTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(underMouse() ? t.ink : t.ink2, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // The page spans 3.5 to 16.5 both ways, so the line at 7.5 ends on its edges. These
        // coordinates assume the fixed 20 x 20 size and do not scale.
        const QRectF page(3.5, 4.5, 13, 12);
        p.drawRoundedRect(page, 1.5, 1.5);
        p.drawLine(QPointF(3.5, 7.5), QPointF(16.5, 7.5));
        p.drawLine(QPointF(7, 3), QPointF(7, 5.5));
        p.drawLine(QPointF(13, 3), QPointF(13, 5.5));
        QPainterPath tick;
        tick.moveTo(7, 11.8);
        tick.lineTo(9.2, 14);
        tick.lineTo(13.2, 9.8);
        p.drawPath(tick);
    }
};

ShellLabel* text(const QString& value, TokenRole colour, ShellFace face, double size, QWidget* parent) {
    auto* label = new ShellLabel(value, colour, parent);
    label->setFont(shellFont(parent, face, size));
    return label;
}

} // namespace

// Sorts indices and copies the to-dos once at the end. Dated ones come first, earliest date on
// top, and undated ones last. Pool order breaks ties, which is why the sort must be stable: due
// dates of none, 2024-05-03, 2024-05-01, 2024-05-03 at indices 0 to 3 give the order 2, 1, 3, 0.
std::vector<Todo> TodoRailPanel::railOrder(const std::vector<Todo>& pool) {
    std::vector<std::size_t> order(pool.size());
    std::iota(order.begin(), order.end(), 0);
    auto due = [&](std::size_t i) { return pool[i].dueDate.value_or(std::string()); };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::string da = due(a), db = due(b);
        // Reached with exactly one date missing: a goes first if b is the undated one. A plain
        // text comparison would put the empty string, and so the undated to-dos, at the top.
        if (da.empty() != db.empty()) return db.empty();
        return da < db;
    });
    std::vector<Todo> out;
    for (std::size_t i : order) out.push_back(pool[i]);
    return out;
}

TodoRailPanel::TodoRailPanel(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("todo-rail-panel"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    container_.listen(todoPoolProvider, this, [this] { refresh(); });
    container_.listen(openSlottedTodosProvider, this, [this] { refresh(); });
    rebuild();
}

void TodoRailPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Calls rebuild() and not refresh(), because the data is unchanged and refresh() would keep
    // the rows in the old language.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void TodoRailPanel::refresh() {
    const auto pool = container_.read(todoPoolProvider);
    const auto slotted = container_.read(openSlottedTodosProvider);
    // A write elsewhere in the tables (a plan item moved on the grid, a to-do done long ago)
    // that leaves the rail's rows as they are builds nothing.
    if (pool.hasData() && slotted.hasData() && shownPool_ && *shownPool_ == pool.value()) {
        // Only the ids of the slotted to-dos count, since a row shows that a to-do is slotted but
        // not where. shownPool_ is empty while a note is displayed, so the comparison above fails
        // then and the note is replaced.
        std::set<std::string> scheduled;
        for (const auto& [id, slot] : slotted.value()) scheduled.insert(id);
        if (scheduled == scheduled_) return;
    }
    rebuild();
}

void TodoRailPanel::rebuild() {
    // Makes batches queued by an earlier rebuild stale. Without it such a batch would run against
    // the new pending_ and next_ and start a second chain of batches beside the new one.
    ++generation_;
    pending_.clear();
    next_ = 0;
    // Set again only when rows are really built, so the error, loading and empty exits leave it
    // unset and the next refresh() rebuilds.
    shownPool_.reset();
    clearRows(rows_);
    const AppLocalizations& l = l10nOf(this);
    const auto pool = container_.read(todoPoolProvider);
    const auto slotted = container_.read(openSlottedTodosProvider);
    if (pool.hasError() || slotted.hasError()) {
        rows_->addWidget(makeRailNote(QStringLiteral("rail-todo-error"), l.timelineTodoLoadFailed(), true, 12, this));
        return;
    }
    if (!pool.hasData() || !slotted.hasData()) {
        rows_->addWidget(makeRailNote(QStringLiteral("rail-todo-loading"), l.timelineTodoLoading(), false, 12, this));
        return;
    }
    const std::vector<Todo> todos = railOrder(pool.value());
    if (todos.empty()) {
        rows_->addWidget(makeRailNote(QStringLiteral("rail-todo-empty"), l.timelineTodoEmpty(), false, 12, this));
        return;
    }
    scheduled_.clear();
    for (const auto& [id, slot] : slotted.value()) scheduled_.insert(id);
    // Kept in the provider's order, as refresh() compares it with the provider's value; pending_
    // holds the sorted order used for building. A pool that is merely reordered therefore also
    // causes a rebuild.
    shownPool_ = pool.value();
    pending_ = todos;
    buildRows(firstRows);
}

// Adds up to count rows from next_ on and queues the next batch if some remain. next_ carries the
// position between batches: with 25 to-dos pending and next_ at 20, a count of 10 gives an end of
// 25 and a last batch of five rows.
void TodoRailPanel::buildRows(std::size_t count) {
    const std::size_t end = std::min(pending_.size(), next_ + count);
    auto dueOf = [this](std::size_t i) { return pending_[i].dueDate.value_or(std::string()); };
    // Each batch fills a box of its own before it is shown: rows added one by one to a shown
    // list would lay the whole list out again for each.
    auto* batch = new QWidget(this);
    batch->setObjectName(QStringLiteral("rail-todo-rows"));
    auto* into = new QVBoxLayout(batch);
    into->setContentsMargins(0, 0, 0, 0);
    into->setSpacing(0);
    // The previous to-do is looked up in pending_, not in the batch, so a date that runs over a
    // batch boundary does not get its header twice.
    for (; next_ < end; ++next_) addRow(into, pending_[next_], next_ == 0 || dueOf(next_) != dueOf(next_ - 1));
    rows_->addWidget(batch);
    batch->show();
    if (next_ >= pending_.size()) return;
    // A long pool is built on from the event loop, so the first frame shows without it.
    const std::uint64_t generation = generation_;
    QMetaObject::invokeMethod(this, [this, generation] {
        // The queued call is dropped by Qt if the panel is destroyed first, and ignored here if a
        // rebuild has happened since it was posted.
        if (generation == generation_) buildRows(laterRows);
    }, Qt::QueuedConnection);
}

// Appends one row to the batch box, preceded by a group start where needed. Dated groups get a
// header with the date; the undated group gets just a 6 px gap, even when it is the first in the
// rail.
void TodoRailPanel::addRow(QVBoxLayout* into, const Todo& todo, bool startsGroup) {
    const AppLocalizations& l = l10nOf(this);
    QWidget* box = into->parentWidget();
    const std::string due = todo.dueDate.value_or(std::string());
    if (startsGroup && due.empty()) {
        auto* gap = new QWidget(box);
        gap->setObjectName(QStringLiteral("rail-todo-group-undated"));
        gap->setFixedHeight(6);
        into->addWidget(gap);
    } else if (startsGroup) {
        into->addSpacing(6);
        auto* header = text(QString::fromStdString(due), &ThemeTokens::ink2, ShellFace::mono, 10.5, box);
        header->setObjectName(QStringLiteral("rail-todo-group-") + QString::fromStdString(due));
        into->addWidget(header);
        into->addSpacing(2);
    }
    const QString id = QString::fromStdString(todo.id);
    const QString title = QString::fromStdString(todo.title);
    const QString dueText = due.empty() ? QString() : l.timelineTodoDueLabel() + QLatin1Char(' ') + QString::fromStdString(due);
    // A to-do that already has a slot turns into a plain faint row with a status text: it cannot
    // be dragged and has no plan button, so it cannot be planned a second time from here.
    const bool readOnly = scheduled_.count(todo.id) > 0;
    const QString key = QStringLiteral("rail-todo-") + id;
    QWidget* row;
    if (readOnly) {
        row = new QWidget(box);
        row->setObjectName(QStringLiteral("rail-todo-slotted-") + id);
    } else {
        row = new DragSourceRow(key, QStringLiteral("todo:") + id, DragSourceRow::Grab::topLeftAtPointer,
                                [this, title] { return dragChipPixmap(this, title); }, box);
    }
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 4);
    line->setSpacing(0);
    line->addWidget(text(QStringLiteral("○"), &ThemeTokens::faint, ShellFace::mono, 11.5, row), 0, Qt::AlignVCenter);
    line->addSpacing(6);
    // The priority bubble and its gap are left out together when no quadrant is set, so the title
    // moves left.
    if (todo.quadrant) {
        line->addWidget(new PriorityHoverBubble(todo.quadrant, title, {}, 10,
                                                readOnly ? QStringLiteral("rail-slotted") : QStringLiteral("rail-") + key,
                                                row),
                        0, Qt::AlignVCenter);
        line->addSpacing(4);
    }
    auto* name = new ElidedLabel(title, readOnly ? &ThemeTokens::faint : &ThemeTokens::ink2, row, 2);
    name->setObjectName(QStringLiteral("rail-todo-title-") + id);
    name->setFont(shellFont(row, ShellFace::ui, 12.5));
    line->addWidget(name, 1);
    if (!dueText.isEmpty()) {
        line->addSpacing(6);
        line->addWidget(text(dueText, &ThemeTokens::faint, ShellFace::mono, 10.5, row), 0, Qt::AlignVCenter);
    }
    if (readOnly) {
        line->addSpacing(6);
        auto* status = text(l.timelineTodoSlotted(), &ThemeTokens::faint, ShellFace::mono, 10.5, row);
        status->setObjectName(QStringLiteral("rail-todo-status-") + id);
        line->addWidget(status, 0, Qt::AlignVCenter);
    } else {
        line->addSpacing(2);
        auto* plan = new PlanIconButton(QStringLiteral("rail-todo-plan-") + id, l.dialogTodoPlanTitle(), row);
        // The handler needs its own copy: the reference points into pending_, which the next
        // rebuild clears.
        const Todo copy = todo;
        connect(plan, &QAbstractButton::clicked, this, [this, copy] { planToMain(copy); });
        line->addWidget(plan, 0, Qt::AlignVCenter);
    }
    into->addWidget(row);
    row->show();
}

// Asks for a date and optional time, then writes the plan. busy_ turns away further clicks while
// the dialog is open, since events still reach the panel then.
void TodoRailPanel::planToMain(const Todo& todo) {
    if (busy_) return;
    busy_ = true;
    const QPointer<TodoRailPanel> self(this);
    ProviderContainer& container = container_;
    auto repos = container.read(repositoriesProvider);
    std::optional<TodoPlanState> stored;
    // Looked up before the dialog so that it opens with the reminder channels saved earlier; with
    // no stored plan it starts from a default selection.
    runLogged(QStringLiteral("today.todo_rail.plan"), [&] { stored = repos->todo.findTodoPlan(todo.id); });
    std::optional<TodoPlanResult> result;
    runLogged(QStringLiteral("today.todo_rail.plan"), [&] {
        const ReminderSelection initial = stored ? ReminderSelection{stored->notifyPc, stored->notifyMobile}
                                                 : ReminderSelection{};
        result = container.read(dialogsProvider)
                     ->todoPlan(this, QString::fromStdString(container.read(selectedDateProvider)), initial,
                                QString::fromStdString(todo.title));
    });
    // The panel may be gone when the dialog returns, so no member is touched before this test.
    // busy_ is cleared ahead of the result test, otherwise a cancelled dialog would block planning
    // from then on.
    if (!self) return;
    busy_ = false;
    if (!result) return;
    OverlayHost::of(this);
    // A state error reads as its own message, anything else as its full text.
    GuardedAction pull(QStringLiteral("today.todo_rail.plan"), [](const AppLocalizations&, const QString& error) {
        return error;
    });
    pull.run(this, [&] {
        try {
            // Without a start, the reminder choices are passed as nullopt along with it, whatever
            // the dialog returned. With a start, an unticked channel is passed as false, which is
            // a value and not the same as nullopt.
            const bool timed = result->plannedStart.has_value();
            repos->todo.pullToPlan(todo.id, result->date.toStdString(),
                                   timed ? std::optional<std::int64_t>(*result->plannedStart) : std::nullopt,
                                   timed ? std::optional<bool>(result->notifyPc) : std::nullopt,
                                   timed ? std::optional<bool>(result->notifyMobile) : std::nullopt);
            // Runs only once the write has succeeded, as an exception skips it. The first and
            // third providers are the ones this panel listens to; the second has to be invalidated
            // for its other readers.
            container.invalidate(todoPoolProvider);
            container.invalidate(slottedTodosProvider);
            container.invalidate(openSlottedTodosProvider);
        } catch (const StateError& e) {
            throw std::runtime_error(e.message());
        }
    });
}

} // namespace zp
