/*
 * Lays out the pool page and carries out what the user does on it: adding a to-do, and editing,
 * completing, deleting or planning a listed one. The table reports row actions through callbacks;
 * a handler may first look up the to-do or open a dialog, and then writes through the repository
 * inside runTracked(), which marks the row busy and sends failures to the page's banner. The page
 * does not edit list rows itself: the model hears of table writes, and providers are invalidated
 * after a write. Dialogs run before their call returns, so handlers hold a QPointer to the page
 * and test it before going on.
 */
#include "apps/desktop/src/features/todos/TodoPoolPage.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/todos/TodoPoolModel.h"
#include "apps/desktop/src/features/todos/TodoPoolTable.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"
#include "apps/desktop/src/state/controls/DateBar.h"
#include "apps/desktop/src/foundation/controls/DialogChrome.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/TimelineLauncher.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "apps/desktop/src/features/recurring/RecurringTaskSection.h"
#include "apps/desktop/src/foundation/controls/TodoPoolControls.h"
#include "core_data/repositories/TodoPoolQueries.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>


namespace zp {

namespace {

// Tests the shape and not the calendar: "2025-03-14" passes, "14.3.2025" does not, and neither
// does an empty text.
bool isIsoDateShape(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return pattern.match(text).hasMatch();
}

ChipRow* axisChip(const QString& key, const QString& label, const std::function<void()>& onTap, QWidget* parent) {
    // The tap handler is copied into the lambda, since the parameter is a reference that ends with
    // this call. The chip's own selection is ignored; syncForm() decides what is lit.
    auto* row = new ChipRow({{QStringLiteral("on"), label}}, {}, false, [onTap](const QSet<QString>&) { onTap(); },
                            parent);
    // The row takes a suffixed name so that the plain key finds the chip inside it.
    row->setObjectName(key + QStringLiteral("-row"));
    row->chip(QStringLiteral("on"))->setObjectName(key);
    return row;
}

QString boxStyle(const QString& key, const ThemeTokens& t) {
    // The id selector keeps the border and background on this box and off its children, and
    // HexArgb keeps the colour's alpha.
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 4px; }")
        .arg(key, t.card.name(QColor::HexArgb), t.lineSoft.name(QColor::HexArgb));
}

} // namespace

// An axis left unset counts as "no": important alone gives q2, urgent alone q3, both q1, and
// nothing chosen q4.
Quadrant quadrantOfAxes(std::optional<bool> important, std::optional<bool> urgent) {
    const bool i = important.value_or(false);
    const bool u = urgent.value_or(false);
    return i ? (u ? Quadrant::q1 : Quadrant::q2) : (u ? Quadrant::q3 : Quadrant::q4);
}

// Changes one axis and keeps the other. From q3, choosing important gives q1; from q1, choosing
// not urgent gives q2. With no current quadrant the other axis counts as "no", so choosing
// important gives q2.
Quadrant reclassifiedQuadrant(std::optional<Quadrant> current, bool importanceAxis, bool chosen) {
    const bool important = current == Quadrant::q1 || current == Quadrant::q2;
    const bool urgent = current == Quadrant::q1 || current == Quadrant::q3;
    return importanceAxis ? quadrantOfAxes(chosen, urgent) : quadrantOfAxes(important, chosen);
}

// Failures of the page's actions land in its banner rather than in the window's notice line.
class TodoPoolPage::BannerNotice : public FailureNotice {
public:
    explicit BannerNotice(TodoPoolPage* page) : page_(page) {}
    void show(QWidget*, const QString& message) override {
        // The pointer turns null with the page, so a message that comes late is dropped.
        if (page_) page_->setError(message);
    }

private:
    QPointer<TodoPoolPage> page_;
};

TodoPoolPage::TodoPoolPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), notice_(std::make_unique<BannerNotice>(this)) {
    const AppLocalizations& l = L10nScope::of(parent);
    setObjectName(QStringLiteral("todo-pool-page"));
    FailureNotice::attach(this, notice_.get());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(new DateBar(container, {}, this));
    column->addSpacing(12);
    head_ = new PoolHead(l.poolTitle(), this);
    column->addWidget(head_);
    column->addSpacing(12);

    column->addWidget(buildForm(l));

    column->addSpacing(10);
    error_ = new PoolErrorBanner(QStringLiteral("todo-pool-error"), this);
    error_->hide();
    column->addWidget(error_);
    column->addSpacing(12);
    column->addWidget(new RecurringTaskSection(container, this));
    column->addSpacing(12);

    // The model is created in here, and the connections, restyle() and refreshBody() below all use
    // it, so this call has to come first.
    buildLists(column, l);

    connect(model_, &TodoPoolModel::summaryChanged, this, [this] { refreshBody(); });
    // Whether the table or the empty note shows depends on the row count, which can change without
    // the summary changing.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, [this] { refreshBody(); });
    container_.listen(selectedDateProvider, this, [this] { refreshHead(); });
    syncForm();
    restyle();
    // The model read its first batch in its constructor, before these connections existed, so that
    // result has to be shown by a direct call.
    refreshBody();
    onThemeOrLanguageChange(this, [this] { restyle(); });
}

// The new to-do form: the title, then the due date and the two axes beside Confirm and Cancel.
QWidget* TodoPoolPage::buildForm(const AppLocalizations& l) {
    // Created before the two builder calls below, which use it as the parent of their widgets.
    form_ = new QFrame(this);
    form_->setObjectName(QStringLiteral("todo-new-form"));
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(10, 10, 10, 10);
    formColumn->setSpacing(8);
    titleInput_ = new QLineEdit(form_);
    titleInput_->setObjectName(QStringLiteral("todo-new-title"));
    connect(titleInput_, &QLineEdit::returnPressed, this, [this] { submit(); });
    formColumn->addWidget(titleInput_);

    QWidget* axes = buildFormAxes(l);
    QWidget* actions = buildFormActions(l);
    // A plain QBoxLayout, because relayoutForm() switches its direction between row and column.
    formRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    formRow_->setSpacing(10);
    formRow_->addWidget(axes, 1);
    formRow_->addWidget(actions, 0, Qt::AlignVCenter);
    formColumn->addLayout(formRow_);
    // Installed last: the resize handler uses formRow_, which must exist by then.
    form_->installEventFilter(this);
    return form_;
}

// Each axis is one optional bool shown by two chips. A tap stores the value and syncForm() lights
// one chip and clears its partner. Tapping the lit chip again keeps the choice; cancel() or a
// finished submit unsets it.
QWidget* TodoPoolPage::buildFormAxes(const AppLocalizations& l) {
    auto* axes = new QWidget(form_);
    auto* flow = new FlowLayout(axes, 8, 8);
    dueInput_ = new QLineEdit(axes);
    dueInput_->setObjectName(QStringLiteral("todo-new-due"));
    dueInput_->setFixedWidth(148);
    dueInput_->installEventFilter(this);
    flow->addWidget(dueInput_);
    urgentChip_ = axisChip(QStringLiteral("todo-new-urgent-urgent"), l.poolUrgent(), [this] {
        urgency_ = true;
        syncForm();
    }, axes);
    notUrgentChip_ = axisChip(QStringLiteral("todo-new-urgent-noturgent"), l.poolNotUrgent(), [this] {
        urgency_ = false;
        syncForm();
    }, axes);
    importantChip_ = axisChip(QStringLiteral("todo-new-important-important"), l.poolImportant(), [this] {
        importance_ = true;
        syncForm();
    }, axes);
    notImportantChip_ = axisChip(QStringLiteral("todo-new-important-notimportant"), l.poolNotImportant(), [this] {
        importance_ = false;
        syncForm();
    }, axes);
    for (ChipRow* chip : {urgentChip_, notUrgentChip_, importantChip_, notImportantChip_}) flow->addWidget(chip);
    return axes;
}

QWidget* TodoPoolPage::buildFormActions(const AppLocalizations& l) {
    auto* actions = new QWidget(form_);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(6);
    submit_ = new PoolButton(QStringLiteral("todo-new-submit"), l.poolConfirm(), true, actions);
    cancel_ = new PoolButton(QStringLiteral("todo-new-cancel"), l.poolCancel(), false, actions);
    connect(submit_, &QAbstractButton::clicked, this, [this] { submit(); });
    connect(cancel_, &QAbstractButton::clicked, this, [this] { cancel(); });
    actionRow->addWidget(submit_);
    actionRow->addWidget(cancel_);
    return actions;
}

void TodoPoolPage::buildLists(QVBoxLayout* column, const AppLocalizations& l) {
    // One of the table, the empty state and the load failure shows, in this place.
    model_ = new TodoPoolModel(*container_.read(databaseProvider), this);
    // These are matched to the fields by position. The first five have the same signature, so two
    // swapped entries would still compile and run the wrong action.
    TodoPoolTable::Callbacks callbacks{
        [this](const std::string& id) { planToMain(id); },
        [this](const std::string& id) { deleteTodo(id); },
        [this](const std::string& id) { complete(id); },
        [this](const std::string& id) { uncomplete(id); },
        [this](const std::string& id) { pickDueFor(id); },
        [this](const std::string& id, const QString& text) { renameTodo(id, text); },
        [this](const std::string& id, bool importanceAxis, bool chosen) { reclassify(id, importanceAxis, chosen); }};
    table_ = new TodoPoolTable(*model_, std::move(callbacks), this);
    column->addWidget(table_);
    empty_ = new PoolNote(QStringLiteral("todo-pool-empty"), l.poolEmpty(), this);
    column->addWidget(empty_);
    loadError_ = new PoolErrorBanner(QString(), this);
    column->addWidget(loadError_);
    column->addStretch();
}

// Runs once during construction and again on each theme or language change, so a text that has to
// follow the language must be set here as well as where its widget is made.
void TodoPoolPage::restyle() {
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    form_->setStyleSheet(boxStyle(form_->objectName(), t));
    applyFieldDecoration(titleInput_, l.poolTitleHint());
    applyFieldDecoration(dueInput_, l.poolDueHint());
    head_->setTitle(l.poolTitle());
    const std::pair<ChipRow*, QString> chips[] = {{urgentChip_, l.poolUrgent()},
                                                  {notUrgentChip_, l.poolNotUrgent()},
                                                  {importantChip_, l.poolImportant()},
                                                  {notImportantChip_, l.poolNotImportant()}};
    // The key must stay "on", since syncForm() selects the chip by it.
    for (const auto& [chip, label] : chips) chip->setLabels({{QStringLiteral("on"), label}});
    for (auto [button, label] : {std::pair{submit_, l.poolConfirm()}, std::pair{cancel_, l.poolCancel()}}) {
        button->setText(label);
        button->setAccessibleName(label);
        button->updateGeometry();
    }
    empty_->setText(l.poolEmpty());
    refreshHead();
}

// The notice is detached while it still exists; notice_ is destroyed after this body, and the page
// must not be left attached to a dead object.
TodoPoolPage::~TodoPoolPage() { FailureNotice::attach(this, nullptr); }

std::string TodoPoolPage::today() const { return container_.read(todayProvider); }

// isHidden() tells whether the banner itself was hidden. isVisible() would also be false while the
// page around it is not on screen.
QString TodoPoolPage::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void TodoPoolPage::setError(const std::optional<QString>& text) {
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

// An optional compared with a bool is true only if it holds that very value, so an unset axis
// lights neither chip.
void TodoPoolPage::syncForm() {
    urgentChip_->setSelected(urgency_ == true ? QSet<QString>{QStringLiteral("on")} : QSet<QString>{});
    notUrgentChip_->setSelected(urgency_ == false ? QSet<QString>{QStringLiteral("on")} : QSet<QString>{});
    importantChip_->setSelected(importance_ == true ? QSet<QString>{QStringLiteral("on")} : QSet<QString>{});
    notImportantChip_->setSelected(importance_ == false ? QSet<QString>{QStringLiteral("on")} : QSet<QString>{});
    submit_->setEnabled(!submitting_);
    cancel_->setEnabled(!submitting_);
}

void TodoPoolPage::relayoutForm() {
    // Narrow forms put the actions under the axes, centred.
    const bool wide = form_->width() >= 560;
    formRow_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    formRow_->setSpacing(wide ? 10 : 8);
    // Item 1 is the actions widget because buildForm() adds the axes first; swapping them there
    // would realign the wrong one.
    if (QLayoutItem* actions = formRow_->itemAt(1))
        actions->setAlignment(wide ? Qt::AlignVCenter : Qt::AlignHCenter);
}

// Neither event is consumed here: both go on to the base class, so the due field can also be typed
// in.
bool TodoPoolPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_ && event->type() == QEvent::Resize) relayoutForm();
    if (watched == dueInput_ && event->type() == QEvent::MouseButtonRelease) pickDue();
    return QWidget::eventFilter(watched, event);
}

void TodoPoolPage::refreshHead() {
    const AppLocalizations& l = L10nScope::of(this);
    // After a failed read the stored count may be out of date, so the loading text takes its
    // place.
    const QString first = model_->error() ? l.poolLoading() : l.poolToPull(int(model_->openCount()));
    head_->setSummary(first + l.poolPullInto() + QString::fromStdString(container_.read(selectedDateProvider)));
}

void TodoPoolPage::refreshBody() {
    refreshHead();
    const auto& error = model_->error();
    // A failed read that already showed rows keeps them; the banner says what failed.
    const bool failed = error && model_->rowCount() == 0;
    if (failed) loadError_->setText(*error);
    loadError_->setVisible(failed);
    // The empty state exists only while it shows, so a search by its key finds nothing else.
    const bool empty = !failed && model_->isEmpty();
    empty_->setObjectName(empty ? QStringLiteral("todo-pool-empty") : QString());
    empty_->setVisible(empty);
    // The two flags exclude each other, which leaves exactly one of the three widgets visible.
    table_->setVisible(!failed && !empty);
}

// Returns a copy, so callers may keep it across a dialog while the model reloads its rows. An
// empty result means either that no such to-do was found or that the lookup failed.
std::optional<Todo> TodoPoolPage::todoOf(const std::string& id) {
    if (const int row = model_->rowOf(id); row >= 0) return model_->at(row).todo();
    // Not read yet (further down the list): one row by id. A failed read is shown, not taken
    // for a to-do that is gone.
    std::optional<Todo> todo;
    GuardedAction(QStringLiteral("todo-pool-find"), [](const AppLocalizations&, const QString& e) { return e; })
        .run(this, [&] {
            reworded(
                [&] {
                    if (auto found = TodoPoolQueries(*container_.read(databaseProvider)).find(id)) todo = found->todo;
                },
                [](const std::exception_ptr& e) { return poolErrorText(e, false, false); });
        });
    return todo;
}

void TodoPoolPage::refreshRow(const std::string& id) {
    // All four flags are worked out anew from the trackers, so ending one action keeps the mark of
    // another on the same row. The order must follow PoolRow::Busy, planning, deleting,
    // completing, editing, as a swap would still compile.
    model_->setBusy(id, {planningId_ == id, deletingId_ == id, completingId_ == id, editingId_ == id});
}

// Completing and its undo pass false and leave slottedTodosProvider as it is; the other writes on
// this page pass true.
void TodoPoolPage::invalidateLists(bool slotted) {
    container_.invalidate(todoPoolProvider);
    container_.invalidate(todoPoolWithDoneProvider);
    if (slotted) container_.invalidate(slottedTodosProvider);
}

// Creates the to-do and at once pulls it into the selected day's plan. If the create fails, the
// steps after it are skipped and the form keeps its input for another try.
void TodoPoolPage::submit() {
    if (submitting_) return;
    const AppLocalizations& l = L10nScope::of(this);
    const QString title = titleInput_->text().trimmed();
    if (title.isEmpty()) {
        setError(l.poolTitleRequired());
        return;
    }
    const QString due = dueInput_->text().trimmed();
    const Quadrant quadrant = quadrantOfAxes(importance_, urgency_);
    submitting_ = true;
    setError(std::nullopt);
    syncForm();
    QPointer<TodoPoolPage> self(this);
    auto repos = container_.read(repositoriesProvider);
    // Read before any write, so the to-do lands on the day that was selected when the button was
    // pressed.
    const std::string date = container_.read(selectedDateProvider);
    std::string id;
    GuardedAction(QStringLiteral("todo-pool-submit"), [](const AppLocalizations&, const QString& e) { return e; })
        .run(this, [&] {
            reworded(
                [&] {
                    id = repos->todo.create(title.toStdString(),
                                            due.isEmpty() ? std::nullopt : std::optional<std::string>(due.toStdString()),
                                            std::nullopt, std::string(code(quadrant)));
                },
                [](const std::exception_ptr& e) { return poolErrorText(e, false, true); });
            std::optional<QString> pullFailure;
            // The failure is held back instead of thrown here, because the form must be cleared
            // and the lists refreshed for a to-do that already exists.
            if (const std::exception_ptr failure = caught([&] { repos->todo.pullToPlan(id, date); }))
                pullFailure = poolErrorText(failure, false, true);
            // The to-do exists now: the form lets go of it, so a second press cannot make another.
            if (self) {
                titleInput_->clear();
                dueInput_->clear();
                urgency_.reset();
                importance_.reset();
            }
            invalidateLists(true);
            // Thrown only now so that the guard around these steps reports it like any other
            // failure of the action.
            if (pullFailure) throw std::runtime_error((l.poolPullFailedPrefix() + *pullFailure).toStdString());
        });
    if (!self) return;
    // Reached after success and failure alike, so the buttons come back either way.
    submitting_ = false;
    syncForm();
}

// Does nothing during a submit, which still has to clear or keep these fields itself.
void TodoPoolPage::cancel() {
    if (submitting_) return;
    titleInput_->clear();
    dueInput_->clear();
    urgency_.reset();
    importance_.reset();
    setError(std::nullopt);
    syncForm();
    titleInput_->setFocus();
}

void TodoPoolPage::pickDue() {
    const QString typed = dueInput_->text().trimmed();
    const QString initial = isIsoDateShape(typed) ? typed : QString::fromStdString(today());
    QPointer<TodoPoolPage> self(this);
    // The sheet answers with a date, with no deadline, or with neither; in the last case the field
    // keeps its text.
    const DatePick pick = container_.read(dialogsProvider)->datePickerSheet(this, initial, true);
    if (!self) return;
    if (pick.kind == DatePick::Kind::date) dueInput_->setText(pick.date);
    else if (pick.kind == DatePick::Kind::noDeadline) dueInput_->clear();
}

// Runs the steps of one row action with its row marked busy. The tracker for the kind holds the
// to-do's id from before the steps until after them, and refreshRow() carries that to the model at
// both ends. An exception from the steps is worded by poolErrorText() using the two flags given.
void TodoPoolPage::runTracked(Busy kind, const std::string& id, const QString& tag, bool stateAsMessage,
                              bool argumentAsMessage, const std::function<void()>& steps) {
    std::optional<std::string>* tracker = kind == Busy::completing ? &completingId_
                                          : kind == Busy::planning ? &planningId_
                                          : kind == Busy::deleting ? &deletingId_
                                                                   : &editingId_;
    *tracker = id;
    // Clears the message of an earlier action, so what the banner shows afterwards belongs to this
    // one.
    setError(std::nullopt);
    refreshRow(id);
    QPointer<TodoPoolPage> self(this);
    GuardedAction(QStringLiteral("todo-pool-") + tag, [](const AppLocalizations&, const QString& e) { return e; })
        .run(this, [&] {
            reworded(steps, [&](const std::exception_ptr& e) { return poolErrorText(e, stateAsMessage, argumentAsMessage); });
        });
    // tracker points into the page, so it may be used only while the page exists. The guard's
    // result is not needed: the mark goes whether or not the steps succeeded.
    if (!self) return;
    tracker->reset();
    refreshRow(id);
}

void TodoPoolPage::applyEdit(const std::string& id, const std::function<void()>& action) {
    runTracked(Busy::editing, id, QStringLiteral("edit"), true, true, [&] {
        action();
        // Stands after the write, so an exception from it skips the invalidation.
        invalidateLists(true);
    });
}

void TodoPoolPage::reclassify(const std::string& id, bool importanceAxis, bool chosen) {
    // A to-do that cannot be found still goes to the repository, which says why.
    auto todo = todoOf(id);
    const Quadrant next = reclassifiedQuadrant(todo ? todo->quadrant : std::nullopt, importanceAxis, chosen);
    // Choosing what already holds writes nothing. A to-do without a quadrant does differ from q4,
    // so choosing "not urgent" on it stores q4.
    if (todo && todo->quadrant == next) return;
    applyEdit(id, [&] { container_.read(repositoriesProvider)->todo.setQuadrant(id, next); });
}

void TodoPoolPage::renameTodo(const std::string& id, const QString& text) {
    auto todo = todoOf(id);
    const QString title = text.trimmed();
    if (title.isEmpty()) {
        setError(L10nScope::of(this).poolTitleRequired());
        return;
    }
    // Compared after trimming, so adding spaces around the same title is not a change.
    if (todo && title.toStdString() == todo->title) return;
    applyEdit(id, [&] { container_.read(repositoriesProvider)->todo.setTitle(id, title.toStdString()); });
}

void TodoPoolPage::pickDueFor(const std::string& id) {
    auto todo = todoOf(id);
    const QString current = QString::fromStdString(todo ? todo->dueDate.value_or("") : std::string());
    // A to-do without a due date, or one that could not be found, opens the sheet on today's date.
    const QString initial = isIsoDateShape(current) ? current : QString::fromStdString(today());
    QPointer<TodoPoolPage> self(this);
    const DatePick pick = container_.read(dialogsProvider)->datePickerSheet(this, initial, true);
    if (!self) return;
    // Picking the date the to-do already has writes nothing.
    if (pick.kind == DatePick::Kind::date && pick.date != current) {
        applyEdit(id, [&] { container_.read(repositoriesProvider)->todo.setDueDate(id, pick.date.toStdString()); });
    } else if (pick.kind == DatePick::Kind::noDeadline && todo && todo->dueDate) {
        // Reached only for a to-do that was found and has a due date, so there is something to
        // clear.
        applyEdit(id, [&] { container_.read(repositoriesProvider)->todo.clearDueDate(id); });
    }
}

void TodoPoolPage::complete(const std::string& id) {
    runTracked(Busy::completing, id, QStringLiteral("complete"), true, false, [&] {
        container_.read(repositoriesProvider)->todo.markDone(id);
        invalidateLists(false);
    });
}

void TodoPoolPage::uncomplete(const std::string& id) {
    // Shares the completing mark with complete(), so the row shows the same busy state in both
    // directions.
    runTracked(Busy::completing, id, QStringLiteral("uncomplete"), true, false, [&] {
        container_.read(repositoriesProvider)->todo.markUndone(id);
        invalidateLists(false);
    });
}

void TodoPoolPage::deleteTodo(const std::string& id) {
    auto todo = todoOf(id);
    // The title is needed for the question, so without the to-do nothing is asked or deleted.
    if (!todo) return;
    const AppLocalizations& l = L10nScope::of(this);
    ConfirmRequest request;
    request.title = l.poolDelete();
    request.message = QString::fromStdString(todo->title);
    request.confirmLabel = l.poolDelete();
    request.cancelLabel = l.poolCancel();
    QPointer<TodoPoolPage> self(this);
    const bool yes = container_.read(dialogsProvider)->confirm(this, request);
    // Also covers a page that went away while the question was open. The row is marked busy only
    // after a yes, not while the user decides.
    if (!self || !yes) return;
    runTracked(Busy::deleting, id, QStringLiteral("delete"), true, false, [&] {
        container_.read(repositoriesProvider)->todo.softDelete(id);
        invalidateLists(true);
    });
}

// Works in three steps: look up the plan the to-do may already have, let the user choose day, time
// and reminders, then write. Only the write marks the row as planning; the lookup has a guard of
// its own.
void TodoPoolPage::planToMain(const std::string& id) {
    auto todo = todoOf(id);
    if (!todo) return;
    QPointer<TodoPoolPage> self(this);
    std::optional<TodoPlanState> found;
    const bool looked = GuardedAction(QStringLiteral("todo-pool-plan"), [](const AppLocalizations&, const QString& e) {
                            return e;
                        }).run(this, [&] {
        reworded([&] { found = container_.read(repositoriesProvider)->todo.findTodoPlan(id); },
                 [](const std::exception_ptr& e) { return poolErrorText(e, true, false); });
    });
    // Stops if the lookup failed, which was reported already. Finding no plan is not a failure:
    // looked is true and found is empty.
    if (!self || !looked) return;
    // An existing plan's reminder choices are offered again; otherwise the form starts from the
    // defaults of ReminderSelection.
    const ReminderSelection preset = found ? ReminderSelection{found->notifyPc, found->notifyMobile} : ReminderSelection{};
    const QString date = QString::fromStdString(container_.read(selectedDateProvider));
    auto result = container_.read(timelineLauncherProvider)->todoPlan(this, date, preset, QString::fromStdString(todo->title));
    if (!self || !result) return;
    runTracked(Busy::planning, id, QStringLiteral("plan"), true, false, [&] {
        auto& repo = container_.read(repositoriesProvider)->todo;
        const std::optional<std::int64_t> start =
            result->plannedStart ? std::optional<std::int64_t>(*result->plannedStart) : std::nullopt;
        // The reminder choices go along only with a start time; without one the repository gets
        // just the to-do and the day.
        if (start) repo.pullToPlan(id, result->date.toStdString(), start, result->notifyPc, result->notifyMobile);
        else repo.pullToPlan(id, result->date.toStdString());
        invalidateLists(true);
    });
}

} // namespace zp
