/*
 * Keeps the rail's rows, its list and its one-line note in step with a feed of to-dos, and carries
 * a chosen to-do into a plan. A change in the feed runs refresh, which turns the to-dos into keyed
 * rows, hands them to the model and then decides between the note and the list. The list is built
 * the first time there are rows and is only hidden afterwards. Planning starts from a row's id,
 * asks through a dialog and writes only if an answer comes back.
 */
#include "apps/desktop/src/features/today/TodoRailPanel.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/features/today/TodoRailFeed.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/TimelineLauncher.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"
#include "apps/desktop/src/features/today/TodayRailBits.h"
#include "apps/desktop/src/features/today/TodoRailList.h"
#include "core_domain/Errors.h"

#include <QEvent>
#include <QDebug>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <numeric>

namespace zp {

// Copies the to-dos in the order railOrderOf gives, so the two functions cannot disagree about the
// order.
std::vector<Todo> TodoRailPanel::railOrder(const std::vector<Todo>& pool) {
    std::vector<Todo> out;
    out.reserve(pool.size());
    for (std::size_t i : railOrderOf(pool)) out.push_back(pool[i]);
    return out;
}

// Sorts positions rather than to-dos, which leaves the pool untouched. With due dates none, B, A,
// none and A before B, the result is 2, 1, 0, 3.
std::vector<std::size_t> TodoRailPanel::railOrderOf(const std::vector<Todo>& pool) {
    std::vector<std::size_t> order(pool.size());
    std::iota(order.begin(), order.end(), 0);
    static const std::string none;
    auto due = [&](std::size_t i) -> const std::string& { return pool[i].dueDate ? *pool[i].dueDate : none; };
    // The sort must be stable: to-dos with equal dates, and all undated ones, compare as equal and
    // keep their pool order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const std::string& da = due(a);
        const std::string& db = due(b);
        // When just one of the two has a date, a goes first exactly when b is the undated one.
        // Past this line both are dated or both are empty, and dates compare as text.
        if (da.empty() != db.empty()) return db.empty();
        return da < db;
    });
    return order;
}

TodoRailPanel::TodoRailPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), model_(new TodoRailModel(this)) {
    setObjectName(QStringLiteral("todo-rail-panel"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Without a database the rail stays empty.
    runLogged(QStringLiteral("today.todo_rail.feed"),
              [&] { feed_ = new TodoRailFeed(*container_.read(databaseProvider), this); });
    // If making the feed failed, feed_ is still null; refresh then shows the error note and the
    // model gets no fetcher.
    if (feed_) {
        connect(feed_, &TodoRailFeed::changed, this, [this] { refresh(); });
        // The model keeps these callbacks, so they hold the feed weakly: once it is gone, the
        // first answers false and the second does nothing.
        model_->setFetcher([feed = QPointer<TodoRailFeed>(feed_)] { return feed && feed->canFetchMore(); },
                           [feed = QPointer<TodoRailFeed>(feed_)] {
                               if (feed) feed->fetchMore();
                           });
    }
    refresh();
}

void TodoRailPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange) return;
    // The rows keep their data; only the words they paint change.
    if (note_) refresh();
    // The note holds finished text and needs refresh to replace it, while rows are told to repaint
    // their words here.
    model_->relabel();
}

// The key tells which note is up. A repeated call with the same key only swaps the text, so each
// key has to keep the same error flag, as it does in refresh.
void TodoRailPanel::showNote(const QString& key, const QString& text, bool error) {
    if (list_) list_->hide();
    if (note_ && noteKey_ == key) {
        // The cast relies on makeRailNote having returned a ShellLabel.
        static_cast<ShellLabel*>(note_)->setText(text);
        return;
    }
    if (note_) {
        column_->removeWidget(note_);
        note_->hide();
        note_->deleteLater();
    }
    note_ = makeRailNote(key, text, error, 12, this);
    noteKey_ = key;
    column_->insertWidget(0, note_);
    note_->show();
}

void TodoRailPanel::refresh() {
    const AppLocalizations& l = l10nOf(this);
    std::vector<TodoRailRow> rows;
    if (feed_) {
        const std::vector<PoolTodo>& todos = feed_->todos();
        rows.reserve(todos.size() + 16);
        // Points at the previous to-do's date. Null marks the first pass, so even a list of
        // undated to-dos opens with a gap row.
        const std::string* lastDue = nullptr;
        static const std::string none;
        for (const PoolTodo& item : todos) {
            const Todo& todo = item.todo;
            const std::string& due = todo.dueDate ? *todo.dueDate : none;
            // Only neighbours are compared: dates A, A, none give header, entry, entry, gap,
            // entry. Equal dates must therefore arrive side by side, or a group key would appear
            // twice.
            if (!lastDue || *lastDue != due) {
                TodoRailRow head;
                head.kind = due.empty() ? TodoRailRow::Kind::gap : TodoRailRow::Kind::header;
                head.due = QString::fromStdString(due);
                head.key = due.empty() ? QStringLiteral("rail-todo-group-undated")
                                       : QStringLiteral("rail-todo-group-") + head.due;
                rows.push_back(std::move(head));
            }
            lastDue = &due;
            TodoRailRow row;
            row.kind = TodoRailRow::Kind::entry;
            row.todoId = todo.id;
            row.key = QStringLiteral("rail-todo-") + QString::fromStdString(todo.id);
            row.title = QString::fromStdString(todo.title);
            row.due = QString::fromStdString(due);
            row.quadrant = todo.quadrant;
            row.scheduled = feed_->isScheduled(todo.id);
            rows.push_back(std::move(row));
        }
    }
    // The model is updated before the checks below, since they choose the note or the list from
    // its row count. A failed feed that still has rows keeps showing them.
    model_->setRows(std::move(rows));
    if (!feed_ || (feed_->failed() && model_->rowCount() == 0))
        return showNote(QStringLiteral("rail-todo-error"), l.timelineTodoLoadFailed(), true);
    if (model_->rowCount() == 0) return showNote(QStringLiteral("rail-todo-empty"), l.timelineTodoEmpty(), false);
    if (note_) {
        column_->removeWidget(note_);
        note_->hide();
        note_->deleteLater();
        note_ = nullptr;
        noteKey_.clear();
    }
    if (!list_) {
        list_ = new TodoRailView(model_, [this](const std::string& id) { planById(id); }, this);
        column_->addWidget(list_);
        // A batch more before the end comes into sight, so scrolling does not stop at it.
        connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            const QScrollBar* bar = list_->verticalScrollBar();
            // With a maximum of 900 and a page of 300, fetching starts from value 600, a page
            // ahead of the end.
            if (value + bar->pageStep() >= bar->maximum()) model_->fetchMore();
        });
    }
    list_->show();
}

// The row is looked up again by key, so an id that has left the list is ignored. The local to-do
// keeps its id and title even if the rows are replaced while the dialog is open.
void TodoRailPanel::planById(const std::string& id) {
    const int at = model_->rowOf(QStringLiteral("rail-todo-") + QString::fromStdString(id));
    if (at < 0) return;
    // The plan action reads the to-do's id and title only.
    Todo todo;
    todo.id = id;
    todo.title = model_->rowAt(at).title.toStdString();
    planToMain(todo);
}

void TodoRailPanel::planToMain(const Todo& todo) {
    // Ignores a second request until the dialog of the first has returned.
    if (busy_) return;
    busy_ = true;
    const QPointer<TodoRailPanel> self(this);
    ProviderContainer& container = container_;
    auto repos = container.read(repositoriesProvider);
    std::optional<TodoPlanState> stored;
    // If this read fails, stored stays empty and the dialog opens with the default reminder
    // choice.
    runLogged(QStringLiteral("today.todo_rail.plan"), [&] { stored = repos->todo.findTodoPlan(todo.id); });
    std::optional<TodoPlanResult> result;
    runLogged(QStringLiteral("today.todo_rail.plan"), [&] {
        const ReminderSelection initial = stored ? ReminderSelection{stored->notifyPc, stored->notifyMobile}
                                                 : ReminderSelection{};
        result = container.read(timelineLauncherProvider)
                     ->todoPlan(this, QString::fromStdString(container.read(selectedDateProvider)), initial,
                                QString::fromStdString(todo.title));
    });
    // The panel may be destroyed while the dialog is open, so no member is touched before this
    // check. The flag is then cleared ahead of the result test, so a cancelled dialog also allows
    // the next request.
    if (!self) return;
    busy_ = false;
    if (!result) return;
    OverlayHost::of(this);
    // A state error reads as its own message, anything else as its full text.
    GuardedAction pull(QStringLiteral("today.todo_rail.plan"), [](const AppLocalizations&, const std::exception_ptr& e) {
        if (const auto state = thrownAs<StateError>(e)) return QString::fromStdString(state->message());
        return thrownText(e);
    });
    pull.run(this, [&] {
        // Without a start time, the start and both reminder choices are passed as absent; only the
        // date goes through.
        const bool timed = result->plannedStart.has_value();
        repos->todo.pullToPlan(todo.id, result->date.toStdString(),
                               timed ? std::optional<std::int64_t>(*result->plannedStart) : std::nullopt,
                               timed ? std::optional<bool>(result->notifyPc) : std::nullopt,
                               timed ? std::optional<bool>(result->notifyMobile) : std::nullopt);
        // These sit inside the guarded step, so a pull that throws leaves both providers as they
        // were.
        container.invalidate(todoPoolProvider);
        container.invalidate(slottedTodosProvider);
    });
}

} // namespace zp
