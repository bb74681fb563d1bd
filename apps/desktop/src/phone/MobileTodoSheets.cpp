/*
 * Implements three sheets for a to-do: a menu of actions, a detail view and a form for a new one.
 * Their writes run through GuardedAction, which reports whether the step succeeded. The menu hides
 * itself before an action runs and leaves messages to the screen beneath. The detail sheet redraws
 * from the provider of its one to-do and stays open with an error line when a write fails. The
 * form checks its input before writing, and on failure it keeps what was typed so that saving can
 * be tried again. Since a sheet or its parent can disappear during a call, QPointers are tested
 * before either is used again.
 */
#include "apps/desktop/src/phone/MobileTodoTab.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/phone/MobileUi.h"
#include "apps/desktop/src/phone/state/MobileProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FlowLayout.h"
#include "core_domain/EnumTraits.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zp {

namespace {

using Failed = std::function<QString(const AppLocalizations&, const QString&)>;
using Done = std::function<QString(const AppLocalizations&)>;

using mobile_ui::button;

// Translates the status by its code text and not by the enum value. fromLatin1() receives just a
// pointer here, so the text behind code() must end with a zero byte.
QString statusText(const AppLocalizations& l, const Todo& todo) {
    return l.mobileTodoStatusLabel(QString::fromLatin1(code(todo.status).data()));
}

// The writing entries of the action sheet: a failure and, when given, the success go to the
// screen under the sheet while it still exists.
void runOnHost(QPointer<QWidget> host, const QString& tag, const std::function<void()>& step, const Done& done,
               const Failed& failed) {
    // Without a host the step is not run at all, so nothing is written that could not be reported.
    if (!host) return;
    const bool ok = GuardedAction(tag, failed).run(host, step);
    // The host is tested again because it may have been destroyed during the step. An empty done
    // means that success stays silent, as for the toggle.
    if (ok && done && host) mobile_ui::snack(host, tag, done(L10nScope::of(host)));
}

} // namespace

MobileTodoActionSheet::MobileTodoActionSheet(ProviderContainer& container, Todo todo, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-todo-action-sheet"), QString::fromStdString(todo.title), parent),
      container_(container), todo_(std::move(todo)), today_(container.read(todayProvider)),
      done_(todo_.status == TodoStatus::done) {
    const AppLocalizations& l = L10nScope::of(parent);
    titleLabel()->setMaximumHeight(titleLabel()->fontMetrics().lineSpacing() * 2 + 2);
    QPointer<QWidget> host = parent;
    struct Row {
        QString text, key;
        std::function<void()> effect;
    };
    // Text, object name and effect of the buttons, in the order shown. The array ends with the
    // constructor, so the click handlers below copy their effect, and the effects hold the host as
    // a QPointer because the screen may go first.
    const Row rows[] = {
        {l.mobileTimelineActionDetail(), QStringLiteral("mobile-todo-action-detail"),
         [this, host] {
             if (host) showMobileTodoDetailSheet(container_, host, todo_);
         }},
        {done_ ? l.mobileTodoActionUndone() : l.mobileEntryMarkDone(), QStringLiteral("mobile-todo-action-toggle"),
         [this, host] {
             runOnHost(host, QStringLiteral("mobile-todo-toggle"), [this] { mobileToggleTodoDone(container_, todo_); },
                       {}, [](const AppLocalizations& al, const QString& e) { return al.mobileTodoToggleFailed(e); });
         }},
        {l.mobileTodoActionPlan(), QStringLiteral("mobile-todo-action-plan"),
         [this, host] {
             // The date is copied into the success message, so that message does not need the
             // sheet.
             const QString date = QString::fromStdString(today_);
             runOnHost(
                 host, QStringLiteral("mobile-todo-plan"), [this] { mobilePullTodoToDate(container_, todo_, today_); },
                 [date](const AppLocalizations& al) { return al.mobileTodoPlanned(date); },
                 [](const AppLocalizations& al, const QString& e) { return al.mobileTodoPlanFailed(e); });
         }},
        {l.mobileEntryDelete(), QStringLiteral("mobile-todo-action-delete"),
         [this, host] {
             // The question is asked on the host because this sheet is already hidden. Answering
             // no writes nothing, yet the sheet still closes afterwards.
             if (!host || !mobileConfirmTodoDelete(container_, host, todo_)) return;
             runOnHost(
                 host, QStringLiteral("mobile-todo-delete"), [this] { mobileDeleteTodo(container_, todo_); },
                 [](const AppLocalizations& al) { return al.mobileEntryDeleted(); },
                 [](const AppLocalizations& al, const QString& e) { return al.mobileEntryDeleteFailed(e); });
         }},
        {l.mobileEntryCancel(), QStringLiteral("mobile-todo-action-cancel"), {}},
    };
    for (const auto& row : rows) {
        auto* b = button(row.text, row.key, this);
        b->setFlat(true);
        // The delete and plan buttons are recognised by their key, so renaming a key in the table
        // means changing it here too.
        if (row.key == QStringLiteral("mobile-todo-action-delete"))
            mobile_ui::setTextColor(b, ThemeTokens::of(parent).accentInk);
        // A to-do that is already done cannot be planned for today from here. It has to be marked
        // as not done first.
        if (row.key == QStringLiteral("mobile-todo-action-plan")) b->setEnabled(!done_);
        body()->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, effect = row.effect] {
            // Closed first: what the entry opens must not sit under this sheet.
            QPointer<MobileTodoActionSheet> self(this);
            // Hiding and closing are separate steps because the effect still uses the sheet's
            // members. Closing first could end the sheet before they are read.
            hide();
            // The cancel row has no effect, so it just closes. Calling an empty std::function
            // would throw.
            if (effect) effect();
            if (self) close();
        });
    }
}

// given_ copies the to-do and shown_ then takes the parameter by move, so given_ must be declared
// before shown_ or it would copy an emptied value.
MobileTodoDetailSheet::MobileTodoDetailSheet(ProviderContainer& container, Todo todo, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-todo-detail-sheet"), L10nScope::of(parent).mobileTodoDetailTitle(), parent),
      container_(container), given_(todo), shown_(std::move(todo)) {
    // The to-do alone, as the list would hold it: the list itself may be years of done ones.
    container_.listen(mobileTodoOfProvider(given_.id), this, [this] { rebuild(); });
    rebuild();
}

// Replaces the whole content, so pointers to its labels and buttons must not be kept across a
// call. It runs on provider changes and after a failed write.
void MobileTodoDetailSheet::rebuild() {
    // The list's copy is fresher; once the to-do left the list the one opened with stays.
    shown_ = given_;
    const auto listed = container_.read(mobileTodoOfProvider(given_.id)).valueOrPrevious();
    // Two levels are tested: whether the provider has a value at all, and whether that value holds
    // a to-do. If either is empty, shown_ stays at given_ as set above.
    if (listed && *listed) shown_ = **listed;
    const AppLocalizations& l = L10nScope::of(this);
    const ThemeTokens& t = ThemeTokens::of(this);
    auto* content = mobile_ui::replaceBody(content_, body(), this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(mobile_ui::label(QString::fromStdString(shown_.title), 15, t.ink, content,
                                       QStringLiteral("mobile-todo-detail-title")));
    if (!shown_.detail.empty())
        column->addWidget(mobile_ui::label(QString::fromStdString(shown_.detail), 12, t.ink2, content,
                                           QStringLiteral("mobile-todo-detail-text")));
    const bool done = shown_.status == TodoStatus::done;
    const QString notSet = l.mobileTodoNotSet();
    const std::pair<QString, QString> rows[] = {
        {l.mobileTodoLabelStatus(), statusText(l, shown_)},
        {l.mobileTodoFieldQuadrant(),
         shown_.quadrant ? l.mobileQuadrantLabel(QString::fromLatin1(code(*shown_.quadrant).data())) : notSet},
        {l.mobileTodoLabelDue(), shown_.dueDate ? QString::fromStdString(*shown_.dueDate) : notSet},
        {l.mobileTodoLabelEstimate(), shown_.estMinutes ? l.mobileTodoMinutes(static_cast<int>(*shown_.estMinutes)) : notSet},
    };
    int index = 0;
    for (const auto& [label, value] : rows) {
        auto* row = new QHBoxLayout;
        row->addWidget(mobile_ui::label(label, 12, t.meta, content), 2);
        row->addWidget(mobile_ui::label(value, 12, t.ink, content,
                                        QStringLiteral("mobile-todo-detail-value-%1").arg(index++)),
                       3);
        column->addLayout(row);
    }
    // The error is kept in a member and not in a label, because a label would vanish with the next
    // rebuild.
    if (!error_.isEmpty())
        column->addWidget(mobile_ui::label(error_, 12, t.accentInk, content, QStringLiteral("mobile-todo-detail-error")));
    auto* toggle = button(done ? l.mobileTodoActionUndone() : l.mobileEntryMarkDone(),
                          QStringLiteral("mobile-todo-detail-toggle"), content);
    toggle->setDefault(true);
    connect(toggle, &QPushButton::clicked, this, [this] {
        // Works on a copy, since a provider change during the write can call rebuild(), which
        // assigns shown_ anew. The plan and delete handlers do the same.
        const Todo todo = shown_;
        write(QStringLiteral("mobile-todo-toggle"), [this, todo] { mobileToggleTodoDone(container_, todo); }, {},
              [](const AppLocalizations& al, const QString& e) { return al.mobileTodoToggleFailed(e); });
    });
    column->addWidget(toggle);
    auto* plan = button(l.mobileTodoActionPlan(), QStringLiteral("mobile-todo-detail-plan"), content);
    plan->setEnabled(!done);
    connect(plan, &QPushButton::clicked, this, [this] {
        const Todo todo = shown_;
        // Read at the time of the click, so a sheet left open past midnight uses the provider's
        // current day. The same value serves the write and the message, so the two cannot name
        // different days.
        const std::string today = container_.read(todayProvider);
        const QString date = QString::fromStdString(today);
        write(
            QStringLiteral("mobile-todo-plan"), [this, todo, today] { mobilePullTodoToDate(container_, todo, today); },
            [date](const AppLocalizations& al) { return al.mobileTodoPlanned(date); },
            [](const AppLocalizations& al, const QString& e) { return al.mobileTodoPlanFailed(e); });
    });
    column->addWidget(plan);
    auto* del = button(l.mobileEntryDelete(), QStringLiteral("mobile-todo-detail-delete"), content);
    del->setFlat(true);
    mobile_ui::setTextColor(del, t.accentInk);
    connect(del, &QPushButton::clicked, this, [this] {
        const Todo todo = shown_;
        QPointer<MobileTodoDetailSheet> self(this);
        // The sheet can be closed while the question is open, so self is tested after the answer
        // and before write() touches any member.
        if (!mobileConfirmTodoDelete(container_, this, todo) || !self) return;
        write(
            QStringLiteral("mobile-todo-delete"), [this, todo] { mobileDeleteTodo(container_, todo); },
            [](const AppLocalizations& al) { return al.mobileEntryDeleted(); },
            [](const AppLocalizations& al, const QString& e) { return al.mobileEntryDeleteFailed(e); });
    });
    column->addWidget(del);
}

// Runs one step and then either stays open with the error or closes and reports on the parent. An
// empty done closes without a message.
void MobileTodoDetailSheet::write(const QString& tag, const std::function<void()>& step, const Done& done,
                                  const Failed& failed) {
    QPointer<MobileTodoDetailSheet> self(this);
    QPointer<QWidget> host = parentWidget();
    std::optional<QString> error;
    // The failure callback also stores the bare error text, so the sheet can show the message in
    // its own body. Capturing error by reference works because the action does not outlive this
    // method.
    GuardedAction action(tag, [&error, failed](const AppLocalizations& l, const QString& e) {
        error = e;
        return failed(l, e);
    });
    const bool ok = action.run(this, step);
    // The step may have ended the sheet. From here on members are used, so this test must come
    // first.
    if (!self) return;
    if (!ok) {
        // If the action failed without calling the callback, the reason is left empty instead of
        // reading an unset optional.
        error_ = failed(L10nScope::of(this), error.value_or(QString()));
        rebuild();
        return;
    }
    // The text is made before close(), because the language is looked up through this sheet and it
    // may not exist afterwards. The parent pointer was taken earlier for the same reason.
    const QString message = done ? done(L10nScope::of(this)) : QString();
    close();
    if (host && !message.isEmpty()) mobile_ui::snack(host, tag, message);
}

// action_ is a member and not a local of save(), so the same object serves a second press after a
// failure. Its callback leaves the error text in lastError_ for save() to show.
MobileTodoCreateSheet::MobileTodoCreateSheet(ProviderContainer& container, QWidget* parent)
    : MobileSheet(QStringLiteral("mobile-todo-create-sheet"), L10nScope::of(parent).mobileTodoNew(), parent),
      container_(container),
      action_(QStringLiteral("mobile-todo-create"),
              [this](const AppLocalizations& l, const QString& e) {
                  lastError_ = e;
                  return l.mobileEntrySaveFailed(e);
              }) {
    const AppLocalizations& l = L10nScope::of(parent);
    const ThemeTokens& t = ThemeTokens::of(parent);
    // Adds a caption and an input under it, using the same text as placeholder, and returns the
    // input so that save() can read it.
    auto field = [&](const QString& label, const QString& key) {
        body()->addWidget(mobile_ui::label(label, 12, t.ink2, this));
        auto* e = new QLineEdit(this);
        e->setObjectName(key);
        mobile_ui::followFieldColours(e);
        e->setPlaceholderText(label);
        body()->addWidget(e);
        return e;
    };
    title_ = field(l.mobileEntryTitleLabel(), QStringLiteral("mobile-todo-title"));
    estimate_ = field(l.mobileTodoFieldEstimate(), QStringLiteral("mobile-todo-estimate"));
    // This is a hint for the on-screen keyboard and does not filter typed or pasted text, which is
    // why save() checks the digits again.
    estimate_->setInputMethodHints(Qt::ImhDigitsOnly);
    due_ = field(l.mobileTodoFieldDue(), QStringLiteral("mobile-todo-due"));
    // Enter in the title moves on to the estimate and does not save. qOverload<> picks the
    // setFocus() without a reason argument.
    connect(title_, &QLineEdit::returnPressed, estimate_, qOverload<>(&QWidget::setFocus));
    body()->addWidget(mobile_ui::label(l.mobileTodoFieldQuadrant(), 12, t.ink2, this));
    // Exclusive: pressing the chosen chip again keeps it chosen.
    quadrants_ = new QButtonGroup(this);
    quadrants_->setExclusive(true);
    // Wraps: four labelled chips in one row are wider than the phone.
    auto* chipBox = new QWidget(this);
    auto* chips = new FlowLayout(chipBox, 6, 6);
    chips->setContentsMargins(0, 0, 0, 0);
    for (const char* c : {"Q1", "Q2", "Q3", "Q4"}) {
        const QString codeText = QString::fromLatin1(c);
        auto* chip = new QPushButton(mobile_ui::buttonText(l.mobileQuadrantLabel(codeText)), chipBox);
        chip->setMinimumHeight(36);
        chip->setObjectName(QStringLiteral("mobile-todo-quadrant-") + codeText);
        chip->setCheckable(true);
        chip->setChecked(codeText == QStringLiteral("Q4"));
        // The chip's text is translated, so the plain code is stored beside it for save() to read.
        // Q4 is preselected above, which means a choice exists from the start.
        chip->setProperty("code", codeText);
        quadrants_->addButton(chip);
        chips->addWidget(chip);
    }
    body()->addWidget(chipBox);
    pullToday_ = new QCheckBox(l.mobileTodoPullToday(), this);
    pullToday_->setObjectName(QStringLiteral("mobile-todo-pull-today"));
    pullToday_->setChecked(true);
    body()->addWidget(pullToday_);
    // The foot supplies the error line and both buttons. setBusy(), setError() and save() use
    // these three pointers, so none of them may be called before this point.
    const auto foot = addSaveFoot(QStringLiteral("mobile-todo"), l.mobileEntrySave(), true, [this] { save(); });
    error_ = foot.error;
    save_ = foot.save;
    cancel_ = foot.cancel;
    title_->setFocus();
}

// The enabled state of the save button is also the busy flag that save() tests. Cancel is switched
// off too, so it cannot be pressed during a write.
void MobileTodoCreateSheet::setBusy(bool busy) {
    save_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
}

void MobileTodoCreateSheet::setError(const QString& text) { showErrorLine(error_, text); }

void MobileTodoCreateSheet::save() {
    // Stops a second save while the first is still running, even when the call does not come from
    // the button.
    if (!save_->isEnabled()) return;
    const AppLocalizations& l = L10nScope::of(this);
    const std::string title = title_->text().trimmed().toStdString();
    const QString estimateText = estimate_->text().trimmed();
    const QString dueText = due_->text().trimmed();
    // All input checks return before setBusy(true), so a refused input leaves the buttons usable
    // and nothing written. The title is already trimmed, so blanks alone count as empty.
    if (title.empty()) {
        setError(l.mobileCaptureEmptyTitle());
        return;
    }
    std::optional<std::int64_t> estimate;
    if (!estimateText.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
        // At most four digits keeps toInt() far from overflow, and the limit is then one day in
        // minutes. So 0, 90 and 1440 pass, while 1441, 12345, -5 and 1.5 are refused. A blank
        // field skips the check and leaves the estimate unset.
        if (!digits.match(estimateText).hasMatch() || estimateText.toInt() > 1440) {
            setError(l.mobileTodoEstimateInvalid());
            return;
        }
        estimate = estimateText.toInt();
    }
    std::optional<std::string> due;
    if (!dueText.isEmpty()) {
        if (!mobileIsCalendarDate(dueText.toStdString())) {
            setError(l.mobileTodoDueInvalid());
            return;
        }
        due = dueText.toStdString();
    }
    const auto* chosen = quadrants_->checkedButton();
    // Falls back to the preselected code if no chip is checked.
    const std::string quadrant = chosen ? chosen->property("code").toString().toStdString() : "Q4";
    const bool pull = pullToday_->isChecked();
    setBusy(true);
    setError({});
    QPointer<MobileTodoCreateSheet> self(this);
    QPointer<QWidget> host = parentWidget();
    // Clears the text of an earlier try, so a failure that brings no text of its own does not show
    // the old one.
    lastError_.clear();
    // The lambda reads the locals by reference, which holds because run() gives its result before
    // this method goes on.
    const bool went = action_.run(this, [&] {
        auto repos = container_.read(repositoriesProvider);
        const auto id = action_.once<std::string>(QStringLiteral("todo"),
                                                  [&] { return repos->todo.create(title, due, estimate, quadrant); });
        if (pull) {
            const std::string today = container_.read(todayProvider);
            action_.once<std::string>(QStringLiteral("pull"), [&] { return repos->todo.pullToPlan(id, today); });
        }
        // Both sources are invalidated because a new to-do belongs to the list and a pulled one
        // also appears among today's entries.
        container_.invalidate(mobileTodosProvider);
        container_.invalidate(mobileTodayEntriesProvider);
    });
    if (!self) return;
    if (!went) {
        // Makes the buttons usable again for another try. The fields were not cleared, so the
        // input is still there.
        setBusy(false);
        setError(l.mobileEntrySaveFailed(lastError_));
        return;
    }
    // The message is taken before close(), after which the sheet must not be used. It is shown on
    // the parent, which is tested because it may be gone as well.
    const QString created = l.mobileTodoCreated();
    close();
    if (host) mobile_ui::snack(host, QStringLiteral("mobile-todo-create-sheet"), created);
}

} // namespace zp
