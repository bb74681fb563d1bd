/*
 * Shows the to-do pool: a form for new entries, a table of rows and the actions on a row. A change
 * in the pool or in the slotted to-dos runs rebuildTable(), while a change of the selected date
 * refreshes just the heading. Actions write through the repositories and then invalidate the
 * providers, so new data arrives by way of the listeners instead of being patched into rows. A
 * busy marker is set around a write, and failures go through GuardedAction to the page's banner.
 * Dialogs and guarded steps may outlast the page, so its existence is checked after them.
 */
#include "apps/desktop/src/pages/todo_pool/TodoPoolPage.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/todo_pool/TodoRow.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/theme/AppTheme.h"
#include "apps/desktop/src/theme/ThemeTokens.h"
#include "apps/desktop/src/widgets/common/ChipRow.h"
#include "apps/desktop/src/widgets/common/DateBar.h"
#include "apps/desktop/src/widgets/common/DialogChrome.h"
#include "apps/desktop/src/widgets/common/Dialogs.h"
#include "apps/desktop/src/widgets/common/FlowLayout.h"
#include "apps/desktop/src/widgets/recurring/RecurringTaskSection.h"
#include "apps/desktop/src/widgets/todos/TodoPoolControls.h"
#include "core_data/stores/SlotModel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <set>

namespace zp {

namespace {

// Tests the shape alone: 2024-13-45 passes although no such day exists, and 2024-1-5 fails.
bool isIsoDateShape(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return pattern.match(text).hasMatch();
}

// A row with a single chip. The selection it reports is ignored: a tap only calls onTap, and the
// page then sets the chip from its own fields in syncForm().
ChipRow* axisChip(const QString& key, const QString& label, const std::function<void()>& onTap, QWidget* parent) {
    auto* row = new ChipRow({{QStringLiteral("on"), label}}, {}, false, [onTap](const QSet<QString>&) { onTap(); },
                            parent);
    row->setObjectName(key + QStringLiteral("-row"));
    row->chip(QStringLiteral("on"))->setObjectName(key);
    return row;
}

QLabel* headCell(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(fontOf(sansFamilies(), 11));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ThemeTokens::of(parent).meta);
    label->setPalette(p);
    return label;
}

QString boxStyle(const QString& key, const ThemeTokens& t) {
    // The #name selector confines the border to the frame itself, so the widgets inside do not
    // inherit it. HexArgb keeps the alpha part of the colours.
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 4px; }")
        .arg(key, t.card.name(QColor::HexArgb), t.lineSoft.name(QColor::HexArgb));
}

} // namespace

// An axis not chosen counts as no: important alone gives q2, urgent alone q3, and nothing chosen
// gives q4.
Quadrant quadrantOfAxes(std::optional<bool> important, std::optional<bool> urgent) {
    const bool i = important.value_or(false);
    const bool u = urgent.value_or(false);
    return i ? (u ? Quadrant::q1 : Quadrant::q2) : (u ? Quadrant::q3 : Quadrant::q4);
}

// Splits the current quadrant into its two axes, replaces one and joins them again. From q2,
// choosing urgent gives q1. Without a current quadrant both axes start as no, so choosing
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
        if (page_) page_->setError(message);
    }

private:
    // Turns null once the page is gone, which makes a late message a no-op.
    QPointer<TodoPoolPage> page_;
};

TodoPoolPage::TodoPoolPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), notice_(std::make_unique<BannerNotice>(this)) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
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

    form_ = new QFrame(this);
    form_->setObjectName(QStringLiteral("todo-new-form"));
    form_->setStyleSheet(boxStyle(form_->objectName(), t));
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(10, 10, 10, 10);
    formColumn->setSpacing(8);
    titleInput_ = new QLineEdit(form_);
    titleInput_->setObjectName(QStringLiteral("todo-new-title"));
    applyFieldDecoration(titleInput_, l.poolTitleHint());
    connect(titleInput_, &QLineEdit::returnPressed, this, [this] { submit(); });
    formColumn->addWidget(titleInput_);

    auto* axes = new QWidget(form_);
    auto* flow = new FlowLayout(axes, 8, 8);
    dueInput_ = new QLineEdit(axes);
    dueInput_->setObjectName(QStringLiteral("todo-new-due"));
    dueInput_->setFixedWidth(148);
    applyFieldDecoration(dueInput_, l.poolDueHint());
    // A line edit has no clicked signal, so eventFilter() watches for the mouse release that opens
    // the date picker.
    dueInput_->installEventFilter(this);
    flow->addWidget(dueInput_);
    // The axis has three states: unset, yes and no. A tap sets yes or no and never unsets it, so
    // tapping a lit chip leaves it lit; submit() and cancel() bring back the unset state.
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
    formRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    formRow_->setSpacing(10);
    formRow_->addWidget(axes, 1);
    formRow_->addWidget(actions, 0, Qt::AlignVCenter);
    formColumn->addLayout(formRow_);
    // The form's own width decides how its buttons are arranged, so its resize events are watched
    // rather than the page's.
    form_->installEventFilter(this);
    column->addWidget(form_);

    column->addSpacing(10);
    error_ = new PoolErrorBanner(QStringLiteral("todo-pool-error"), this);
    error_->hide();
    column->addWidget(error_);
    column->addSpacing(12);
    column->addWidget(new RecurringTaskSection(container, this));
    column->addSpacing(12);

    auto* body = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    table_ = new QFrame(body);
    table_->setObjectName(QStringLiteral("todo-pool-table"));
    table_->setStyleSheet(boxStyle(table_->objectName(), t) + TodoRow::tableStyle(t));
    auto* tableColumn = new QVBoxLayout(table_);
    tableColumn->setContentsMargins(1, 1, 1, 1);
    tableColumn->setSpacing(0);
    auto* headRow = new QFrame(table_);
    headRow->setObjectName(QStringLiteral("todo-pool-head-row"));
    headRow->setStyleSheet(QStringLiteral("#todo-pool-head-row { border: none; border-bottom: 1px solid %1; }")
                               .arg(t.line.name(QColor::HexArgb)));
    auto* headLayout = new QHBoxLayout(headRow);
    headLayout->setContentsMargins(10, 7, 10, 7);
    headLayout->setSpacing(0);
    // A width of 0 marks the column that takes the remaining space: it gets stretch 1 and no fixed
    // width, while the others get stretch 0. The title column is the one that uses it.
    auto fixedHead = [&](const QString& text, int width) {
        QLabel* cell = headCell(text, headRow);
        if (width > 0) cell->setFixedWidth(width);
        headLayout->addWidget(cell, width > 0 ? 0 : 1);
    };
    fixedHead(l.poolHeadDone(), PoolColumns::done);
    fixedHead(l.poolHeadTitle(), 0);
    fixedHead(l.poolHeadImportance(), PoolColumns::importance);
    fixedHead(l.poolHeadUrgency(), PoolColumns::urgency);
    fixedHead(l.poolHeadDue(), PoolColumns::due);
    fixedHead(l.poolHeadAction(), PoolColumns::action);
    tableColumn->addWidget(headRow);
    auto* rowsBox = new QWidget(table_);
    tableRows_ = new QVBoxLayout(rowsBox);
    tableRows_->setContentsMargins(0, 0, 0, 0);
    tableRows_->setSpacing(0);
    tableColumn->addWidget(rowsBox);
    bodyLayout_->addWidget(table_);
    column->addWidget(body);
    column->addStretch();

    // Both lists feed the rows: the pool gives the to-dos, the slotted list their scheduled time.
    // rebuildTable() refreshes the heading as well, so the date listener alone needs refreshHead()
    // directly.
    container_.listen(todoPoolWithDoneProvider, this, [this] { rebuildTable(); });
    container_.listen(slottedTodosProvider, this, [this] { rebuildTable(); });
    container_.listen(selectedDateProvider, this, [this] { refreshHead(); });
    syncForm();
    rebuildTable();
}

// notice_ is destroyed with the page, so it is detached first.
TodoPoolPage::~TodoPoolPage() { FailureNotice::attach(this, nullptr); }

std::string TodoPoolPage::today() const { return container_.read(todayProvider); }

// isHidden() reflects the banner's own flag, so the text is reported even while the page itself is
// not on screen.
QString TodoPoolPage::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

TodoRow* TodoPoolPage::row(const std::string& id) const {
    auto it = rows_.find(id);
    return it == rows_.end() ? nullptr : it->second;
}

// An absent text hides the banner, whereas an empty string that is present still shows it.
void TodoPoolPage::setError(const std::optional<QString>& text) {
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

void TodoPoolPage::syncForm() {
    // An unset optional equals neither true nor false, so both chips of an axis stay off until the
    // user has chosen.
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
    // Item 1 is the box with the two buttons, which the constructor adds second; a change of that
    // order has to be matched here.
    if (QLayoutItem* actions = formRow_->itemAt(1))
        actions->setAlignment(wide ? Qt::AlignVCenter : Qt::AlignHCenter);
}

bool TodoPoolPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_ && event->type() == QEvent::Resize) relayoutForm();
    if (watched == dueInput_ && event->type() == QEvent::MouseButtonRelease) pickDue();
    // The filter only observes: the base class returns false, so the event still reaches the field
    // or the form.
    return QWidget::eventFilter(watched, event);
}

// The loading text stands for as long as the list has no data. After that only open to-dos are
// counted: three open and two done give 3.
void TodoPoolPage::refreshHead() {
    const AppLocalizations& l = L10nScope::of(this);
    const auto list = container_.read(todoPoolWithDoneProvider);
    QString first = l.poolLoading();
    if (list.hasData()) {
        const auto& todos = list.value();
        first = l.poolToPull(int(std::count_if(todos.begin(), todos.end(),
                                               [](const Todo& t) { return t.status == TodoStatus::open; })));
    }
    head_->setSummary(first + l.poolPullInto() + QString::fromStdString(container_.read(selectedDateProvider)));
}

// Answers from the built rows, so a to-do whose row is still waiting yields nothing. The result is
// a copy and stays valid when a dialog's event loop rebuilds the table.
std::optional<Todo> TodoPoolPage::todoOf(const std::string& id) const {
    if (auto* r = row(id)) return r->todo();
    return std::nullopt;
}

// Brings the table in line with the providers: drops rows that are gone, shows a status widget
// when there is nothing to list, then builds or updates rows in list order. It can be called at
// any time and keeps the rows it can.
void TodoPoolPage::rebuildTable() {
    refreshHead();
    const AppLocalizations& l = L10nScope::of(this);
    const auto list = container_.read(todoPoolWithDoneProvider);
    const auto slottedValue = container_.read(slottedTodosProvider);
    std::map<std::string, SlottedTodo> slotted;
    // Without slotted data the rows still appear, just with no scheduled time.
    if (slottedValue.hasData()) slotted = slottedValue.value();
    if (tableStatus_) {
        tableStatus_->hide();
        tableStatus_->deleteLater();
        tableStatus_ = nullptr;
    }
    std::vector<Todo> todos;
    // A list without data counts as empty, so the loop below then removes the existing rows.
    if (list.hasData()) todos = list.value();
    std::set<std::string> ids;
    for (const Todo& t : todos) ids.insert(t.id);
    // Rows are kept by to-do id, so a half-typed title survives a reload.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (ids.count(it->first)) {
            ++it;
            continue;
        }
        // Deletion waits for the event loop because a row's own callback may have led here.
        // erase() returns the next iterator, which keeps the loop valid.
        it->second->hide();
        it->second->deleteLater();
        it = rows_.erase(it);
    }
    if (list.isLoading()) {
        auto* spinner = new QProgressBar(this);
        // A range of 0 to 0 makes the progress bar a busy indicator with no percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(18, 18);
        auto* holder = new QWidget(this);
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 24, 0, 24);
        h->addWidget(spinner, 0, Qt::AlignCenter);
        tableStatus_ = holder;
    } else if (list.hasError()) {
        auto* banner = new PoolErrorBanner(QString(), this);
        banner->setText(list.errorText());
        tableStatus_ = banner;
    } else if (todos.empty()) {
        tableStatus_ = new PoolNote(QStringLiteral("todo-pool-empty"), l.poolEmpty(), this);
    }
    // The table and the status widget take turns: exactly one of them is visible.
    table_->setVisible(!tableStatus_);
    if (tableStatus_) {
        bodyLayout_->addWidget(tableStatus_);
        tableStatus_->show();
    }
    std::vector<std::string> order;
    order.reserve(todos.size());
    // A long pool is built a screenful at a time, so the page shows at once; the rest follows
    // from the event loop.
    int budget = rowsPerPass;
    bool more = false;
    for (const Todo& todo : todos) {
        TodoRow* r = row(todo.id);
        // The budget is spent on missing rows only, as the test stops early for existing ones. If
        // rowsPerPass were 20, a pool of 50 would take three passes, building 20, 20 and 10.
        // Stopping here keeps order a leading part of the list, so that the next pass can simply
        // append.
        if (!r && budget-- <= 0) {
            more = true;
            break;
        }
        order.push_back(todo.id);
        if (!r) {
            const std::string id = todo.id;
            TodoRow::Callbacks callbacks{
                [this, id] { planToMain(id); },
                [this, id] { deleteTodo(id); },
                [this, id] { complete(id); },
                [this, id] { uncomplete(id); },
                [this, id](const QString& text) { renameTodo(id, text); },
                [this, id](bool chosen) { reclassify(id, true, chosen); },
                [this, id](bool chosen) { reclassify(id, false, chosen); },
                [this, id] { pickDueFor(id); }};
            r = new TodoRow(todo, std::move(callbacks), table_);
            rows_[id] = r;
        }
        std::optional<QString> scheduled;
        if (auto s = slotted.find(todo.id); s != slotted.end())
            scheduled = l.poolScheduledPrefix() + QString::fromStdString(formatMinute(int(s->second.plannedStart)));
        // The third argument is true for the list's last row: this id is already in order, so the
        // sizes match only there. In a partial pass no row counts as the last one.
        r->update(todo, scheduled, order.size() == todos.size(), busyOf(todo.id));
    }
    placeRows(order);
    // One pass at most is queued. Its flag is cleared before the rebuild so that the rebuild can
    // queue another, and Qt drops the call if the page is destroyed first.
    if (more && !morePending_) {
        morePending_ = true;
        QMetaObject::invokeMethod(this, [this] {
            morePending_ = false;
            rebuildTable();
        }, Qt::QueuedConnection);
    }
}

QWidget* TodoPoolPage::newChunk() {
    // A child created under a visible parent stays hidden until it is shown, which lets
    // placeRows() fill the box first.
    auto* chunk = new QWidget(table_);
    auto* layout = new QVBoxLayout(chunk);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return chunk;
}

// Puts the rows into the table in the given order. As long as the rows already placed keep their
// order and come first, only the new ones are added.
void TodoPoolPage::placeRows(const std::vector<std::string>& order) {
    if (order == order_) return;
    // Rows go into the table a batch at a time, each batch in a box filled while hidden: a row
    // shown straight into a shown table makes the whole table lay itself out again.
    std::vector<std::string> kept;
    // The old order without the deleted rows. From a, b, c with b deleted and a new order of a, c,
    // d, kept is a, c; it still leads the new order, so only d goes into a new box.
    for (const std::string& id : order_)
        if (rows_.count(id)) kept.push_back(id);
    // The size is compared first because std::equal with three iterators would read past the end
    // of a shorter order.
    const bool appended = order.size() >= kept.size() && std::equal(kept.begin(), kept.end(), order.begin());
    std::size_t from = kept.size();
    if (!appended) {
        // Rows moved (rare: a synced row with an older time); all of them go into one new box.
        for (QWidget* old : std::as_const(chunks_)) old->hide();
        from = 0;
    }
    // When rows were only removed there is nothing to place, and no empty box is added.
    if (from < order.size()) {
        QWidget* chunk = newChunk();
        for (std::size_t i = from; i < order.size(); ++i) {
            TodoRow* r = rows_.at(order[i]);
            // Adding a row to the box's layout also makes the box its parent, which takes the row
            // out of its former box. Its show() has no visible effect until the box itself is
            // shown.
            chunk->layout()->addWidget(r);
            r->show();
        }
        tableRows_->addWidget(chunk);
        chunks_.push_back(chunk);
        chunk->show();
    }
    order_ = order;
}

TodoRow::Busy TodoPoolPage::busyOf(const std::string& id) const {
    // The values follow the field order of Busy. An unset marker equals no id, so a row without a
    // running action gets false four times.
    return {planningId_ == id, deletingId_ == id, completingId_ == id, editingId_ == id};
}

void TodoPoolPage::refreshRow(const std::string& id) {
    if (TodoRow* r = row(id)) r->setBusy(busyOf(id));
}

// Callers that only switch the done mark pass false, which spares a reload of the slotted list.
void TodoPoolPage::invalidateLists(bool slotted) {
    container_.invalidate(todoPoolProvider);
    container_.invalidate(todoPoolWithDoneProvider);
    if (slotted) container_.invalidate(slottedTodosProvider);
}

// Creates the to-do and then pulls it into the selected day. These are two separate writes: if the
// second fails, the new to-do stays in the pool and the user is told about the pull alone.
void TodoPoolPage::submit() {
    if (submitting_) return;
    const AppLocalizations& l = L10nScope::of(this);
    const QString title = titleInput_->text().trimmed();
    if (title.isEmpty()) {
        setError(l.poolTitleRequired());
        return;
    }
    const QString due = dueInput_->text().trimmed();
    // A quadrant is stored in any case; with no chip chosen it is q4.
    const Quadrant quadrant = quadrantOfAxes(importance_, urgency_);
    // Set before syncForm(), which disables both buttons from it. Enter in the title field is
    // stopped by the check at the top instead.
    submitting_ = true;
    setError(std::nullopt);
    syncForm();
    QPointer<TodoPoolPage> self(this);
    auto repos = container_.read(repositoriesProvider);
    const std::string date = container_.read(selectedDateProvider);
    std::string id;
    // The messages thrown inside are already texts for the user, so this formatter hands them on
    // unchanged.
    GuardedAction(QStringLiteral("todo-pool-submit"), [](const AppLocalizations&, const QString& e) { return e; })
        .run(this, [&] {
            try {
                id = repos->todo.create(title.toStdString(),
                                        due.isEmpty() ? std::nullopt : std::optional<std::string>(due.toStdString()),
                                        std::nullopt, std::string(code(quadrant)));
            } catch (...) {
                // Leaves the action before the form is cleared, so the typed values remain for
                // another try.
                throw std::runtime_error(poolErrorText(std::current_exception(), false, true).toStdString());
            }
            // A failed pull is held back until the form is cleared and the lists are invalidated;
            // throwing at once would skip both. It is thrown at the end so that the guard reports
            // it.
            std::optional<QString> pullFailure;
            try {
                repos->todo.pullToPlan(id, date);
            } catch (...) {
                pullFailure = poolErrorText(std::current_exception(), false, true);
            }
            // The to-do exists now: the form lets go of it, so a second press cannot make another.
            if (self) {
                titleInput_->clear();
                dueInput_->clear();
                urgency_.reset();
                importance_.reset();
            }
            invalidateLists(true);
            if (pullFailure) throw std::runtime_error((l.poolPullFailedPrefix() + *pullFailure).toStdString());
        });
    if (!self) return;
    submitting_ = false;
    syncForm();
}

void TodoPoolPage::cancel() {
    // While a submit is running, its values must stay in the form, so cancelling does nothing.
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
    // Typed text is used only when it looks like a date; otherwise the picker opens on today.
    const QString initial = isIsoDateShape(typed) ? typed : QString::fromStdString(today());
    QPointer<TodoPoolPage> self(this);
    const DatePick pick = container_.read(dialogsProvider)->datePickerSheet(this, initial, true);
    if (!self) return;
    // A result of neither kind leaves the field as it was.
    if (pick.kind == DatePick::Kind::date) dueInput_->setText(pick.date);
    else if (pick.kind == DatePick::Kind::noDeadline) dueInput_->clear();
}

// Runs the steps of one row action with its busy marker set. Old errors are cleared first, the row
// is redrawn before and after, and an exception is turned into a pool message. The two flags are
// handed on to poolErrorText().
void TodoPoolPage::runTracked(Busy kind, const std::string& id, const QString& tag, bool stateAsMessage,
                              bool argumentAsMessage, const std::function<void()>& steps) {
    // Points at the marker that belongs to this kind of action, so the same one is set before the
    // steps and reset after them. A kind other than the three named uses the editing marker.
    std::optional<std::string>* tracker = kind == Busy::completing ? &completingId_
                                          : kind == Busy::planning ? &planningId_
                                          : kind == Busy::deleting ? &deletingId_
                                                                   : &editingId_;
    *tracker = id;
    setError(std::nullopt);
    refreshRow(id);
    QPointer<TodoPoolPage> self(this);
    GuardedAction(QStringLiteral("todo-pool-") + tag, [](const AppLocalizations&, const QString& e) { return e; })
        .run(this, [&] {
            try {
                steps();
            } catch (...) {
                throw std::runtime_error(
                    poolErrorText(std::current_exception(), stateAsMessage, argumentAsMessage).toStdString());
            }
        });
    // tracker points into the page, so it must not be used once the page is gone.
    if (!self) return;
    tracker->reset();
    refreshRow(id);
}

void TodoPoolPage::applyEdit(const std::string& id, const std::function<void()>& action) {
    runTracked(Busy::editing, id, QStringLiteral("edit"), true, true, [&] {
        action();
        // Follows the write, so an action that throws leaves the lists as they are.
        invalidateLists(true);
    });
}

void TodoPoolPage::reclassify(const std::string& id, bool importanceAxis, bool chosen) {
    auto todo = todoOf(id);
    if (!todo) return;
    const Quadrant next = reclassifiedQuadrant(todo->quadrant, importanceAxis, chosen);
    // An unset quadrant differs from q4, so choosing "not important" on an unclassified to-do
    // still writes q4. Choosing what already applies writes nothing.
    if (todo->quadrant == next) return;
    applyEdit(id, [&] { container_.read(repositoriesProvider)->todo.setQuadrant(id, next); });
}

void TodoPoolPage::renameTodo(const std::string& id, const QString& text) {
    auto todo = todoOf(id);
    if (!todo) return;
    const QString title = text.trimmed();
    if (title.isEmpty()) {
        setError(L10nScope::of(this).poolTitleRequired());
        return;
    }
    // Compares the trimmed text, so adding spaces around an unchanged title causes no write.
    if (title.toStdString() == todo->title) return;
    applyEdit(id, [&] { container_.read(repositoriesProvider)->todo.setTitle(id, title.toStdString()); });
}

void TodoPoolPage::pickDueFor(const std::string& id) {
    auto todo = todoOf(id);
    if (!todo) return;
    const QString current = QString::fromStdString(todo->dueDate.value_or(""));
    const QString initial = isIsoDateShape(current) ? current : QString::fromStdString(today());
    QPointer<TodoPoolPage> self(this);
    const DatePick pick = container_.read(dialogsProvider)->datePickerSheet(this, initial, true);
    if (!self) return;
    // Picking the date already stored writes nothing, and neither does choosing no deadline for a
    // to-do that has none.
    if (pick.kind == DatePick::Kind::date && pick.date != current) {
        applyEdit(id, [&] { container_.read(repositoriesProvider)->todo.setDueDate(id, pick.date.toStdString()); });
    } else if (pick.kind == DatePick::Kind::noDeadline && todo->dueDate) {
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
    // Shares the completing marker with complete(), so the row shows the same busy state in both
    // directions.
    runTracked(Busy::completing, id, QStringLiteral("uncomplete"), true, false, [&] {
        container_.read(repositoriesProvider)->todo.markUndone(id);
        invalidateLists(false);
    });
}

void TodoPoolPage::deleteTodo(const std::string& id) {
    auto todo = todoOf(id);
    if (!todo) return;
    const AppLocalizations& l = L10nScope::of(this);
    ConfirmRequest request;
    request.title = l.poolDelete();
    request.message = QString::fromStdString(todo->title);
    request.confirmLabel = l.poolDelete();
    request.cancelLabel = l.poolCancel();
    QPointer<TodoPoolPage> self(this);
    const bool yes = container_.read(dialogsProvider)->confirm(this, request);
    // The busy marker is set only after the answer, so a refused deletion leaves no trace on the
    // row.
    if (!self || !yes) return;
    runTracked(Busy::deleting, id, QStringLiteral("delete"), true, false, [&] {
        container_.read(repositoriesProvider)->todo.softDelete(id);
        invalidateLists(true);
    });
}

// Works in three steps: read an existing plan, ask for day, time and reminders, then write. The
// lookup runs in its own guard, outside runTracked(), so the row is not marked busy while the
// dialog is open.
void TodoPoolPage::planToMain(const std::string& id) {
    auto todo = todoOf(id);
    if (!todo) return;
    QPointer<TodoPoolPage> self(this);
    std::optional<TodoPlanState> found;
    const bool looked = GuardedAction(QStringLiteral("todo-pool-plan"), [](const AppLocalizations&, const QString& e) {
                            return e;
                        }).run(this, [&] {
        try {
            found = container_.read(repositoriesProvider)->todo.findTodoPlan(id);
        } catch (...) {
            throw std::runtime_error(poolErrorText(std::current_exception(), true, false).toStdString());
        }
    });
    if (!self || !looked) return;
    // An existing plan fills in its reminder choices; without one the dialog starts from the
    // defaults.
    const ReminderSelection preset = found ? ReminderSelection{found->notifyPc, found->notifyMobile} : ReminderSelection{};
    const QString date = QString::fromStdString(container_.read(selectedDateProvider));
    auto result = container_.read(dialogsProvider)->todoPlan(this, date, preset, QString::fromStdString(todo->title));
    if (!self || !result) return;
    runTracked(Busy::planning, id, QStringLiteral("plan"), true, false, [&] {
        auto& repo = container_.read(repositoriesProvider)->todo;
        const std::optional<std::int64_t> start =
            result->plannedStart ? std::optional<std::int64_t>(*result->plannedStart) : std::nullopt;
        // The reminder choices go along only with a start time. Without one, the to-do is pulled
        // into the day by the two-argument call and they are not passed on.
        if (start) repo.pullToPlan(id, result->date.toStdString(), start, result->notifyPc, result->notifyMobile);
        else repo.pullToPlan(id, result->date.toStdString());
        invalidateLists(true);
    });
}

} // namespace zp
