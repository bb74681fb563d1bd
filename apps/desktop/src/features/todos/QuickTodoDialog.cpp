/*
 * Builds the quick to-do form and takes one to-do from its fields into the repository. The setters
 * store a choice in a member and call sync(), which redraws the controls from those members, so
 * the members and not the controls hold the state. submit() checks the input, creates the to-do,
 * pulls it into a day's plan if asked, and then closes the dialog. saving_ and closed_ shut out a
 * second submit or a date pick while a save runs or after it succeeded.
 */
#include "apps/desktop/src/features/todos/QuickTodoDialog.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/ScopedFailureNotice.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/EstUnitPicker.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/src/foundation/controls/OverlayHost.h"
#include "apps/desktop/src/foundation/controls/PriorityMarks.h"
#include "apps/desktop/src/foundation/controls/TodoPoolControls.h"
#include "core_domain/Dates.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace zp {

namespace {

// A finite number above zero, or none.
std::optional<double> positiveNumber(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

} // namespace

QuickTodoDialog::QuickTodoDialog(QWidget* context, ProviderContainer& container)
    : LedgerDialog(context, QStringLiteral("quick-todo-dialog"), L10nScope::of(context).quickTodoTitle(),
                   L10nScope::of(context).quickTodoSubtitle(
                       QString::fromStdString(container.read(todoPullTargetDateProvider))),
                   480),
      container_(container) {
    const AppLocalizations& l = L10nScope::of(context);
    // The base class makes this label, so it is looked up by object name. The pointer is null if
    // no such child exists, which sync() allows for.
    subtitle_ = findChild<QLabel*>(QStringLiteral("quick-todo-dialog-subtitle"));
    QWidget* form = card();
    auto* column = cardLayout();
    auto group = [&](const QString& label, QWidget* field) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(faintFieldLabel(label, form));
        box->addWidget(field);
        column->addLayout(box);
    };

    title_ = new QLineEdit(form);
    title_->setObjectName(QStringLiteral("quick-todo-title"));
    applyFieldDecoration(title_, l.quickTodoTitleHint());
    group(l.quickTodoTitleLabel(), title_);

    due_ = new QLineEdit(form);
    due_->setObjectName(QStringLiteral("quick-todo-due"));
    applyFieldDecoration(due_, l.poolDueHint());
    due_->installEventFilter(this);
    // The subtitle names the landing day, so typed and picked changes alike must redraw it. sync()
    // also writes to controls created further down, so the due text must not be set before the
    // constructor has made them all.
    connect(due_, &QLineEdit::textChanged, this, [this] { sync(); });
    group(l.poolDueHint(), due_);
    // Enter in the title goes on to the due field; it does not save.
    connect(title_, &QLineEdit::returnPressed, due_, [this] { due_->setFocus(); });

    auto* estRow = new QWidget(form);
    auto* er = new QHBoxLayout(estRow);
    er->setContentsMargins(0, 0, 0, 0);
    er->setSpacing(8);
    est_ = new QLineEdit(estRow);
    est_->setObjectName(QStringLiteral("quick-todo-est"));
    est_->setFixedWidth(104);
    est_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    applyFieldDecoration(est_, l.quickTodoEstHint());
    connect(est_, &QLineEdit::returnPressed, this, [this] { submit(); });
    // The picker and the marks below report a choice through the setters, and sync() then writes
    // the stored value back to them.
    unitPicker_ = new EstUnitPicker(QStringLiteral("quick-todo"), unit_, [this](EstUnit u) { setUnit(u); }, estRow);
    er->addWidget(est_);
    er->addWidget(unitPicker_, 1);
    group(l.quickTodoEstLabel(), estRow);

    priority_ = new PriorityMarkPicker(std::nullopt, [this](std::optional<Quadrant> q) { setQuadrant(q); }, true, form);
    group(l.quickTodoPriorityLabel(), priority_);

    auto* pullRow = new QHBoxLayout;
    pullRow->setSpacing(8);
    pull_ = new LedgerCheckbox(true, [this](bool on) { setPullToday(on); }, l.quickTodoPullToday(),
                               LedgerCheckboxShape::square, form);
    pull_->setObjectName(QStringLiteral("quick-todo-pull"));
    auto* pullLabel = new QLabel(l.quickTodoPullToday(), form);
    {
        QPalette p = pullLabel->palette();
        p.setColor(QPalette::WindowText, ThemeTokens::of(context).ink2);
        pullLabel->setPalette(p);
    }
    pullRow->addWidget(pull_);
    pullRow->addWidget(pullLabel, 1);
    column->addSpacing(2);
    column->addLayout(pullRow);

    error_ = new DialogError(form);
    column->addWidget(error_);
    cancel_ = new DialogButton(QStringLiteral("quick-todo-cancel"), l.poolCancel(), DialogButton::Look::text, form);
    save_ = new DialogButton(QStringLiteral("quick-todo-save"), l.quickTodoSave(), DialogButton::Look::filled, form);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(save_, &QAbstractButton::clicked, this, [this] { submit(); });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addSpacing(4);
    column->addLayout(buttons);
    // This must stay after the last control is created, because sync() dereferences nearly all of
    // them.
    sync();
    title_->setFocus();
}

QString QuickTodoDialog::landingDate() const {
    // A typed calendar date is where the item goes; anything else leaves it to the selected day.
    const QString typed = due_->text().trimmed();
    if (!typed.isEmpty() && parseIsoDate(typed.toStdString())) return typed;
    return QString::fromStdString(container_.read(todoPullTargetDateProvider));
}

// Safe to call as often as needed: it reads the members and changes none of them. The title and
// estimate fields are not disabled here, so Enter in the estimate can still reach submit() during
// a save, where the guard drops it.
void QuickTodoDialog::sync() {
    const AppLocalizations& l = L10nScope::of(this);
    if (subtitle_) subtitle_->setText(l.quickTodoSubtitle(landingDate()));
    const bool open = !saving_ && !closed_;
    due_->setEnabled(open);
    unitPicker_->setEnabled(open);
    unitPicker_->setSelected(unit_);
    priority_->setActive(!saving_);
    priority_->setValue(quadrant_);
    pull_->setValue(pullToday_);
    cancel_->setEnabled(!saving_);
    save_->setEnabled(!saving_);
    save_->setText(saving_ ? l.quickTodoSaving() : l.quickTodoSave());
    // The two captions differ in length, so the layout is told to measure the button again.
    save_->updateGeometry();
}

// A filter sees a mouse release before a disabled widget discards it, so the enabled state is
// tested here. The event still goes on to the base class, which leaves the field usable for
// typing.
bool QuickTodoDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == due_ && event->type() == QEvent::MouseButtonRelease && due_->isEnabled()) pickDue();
    return LedgerDialog::eventFilter(watched, event);
}

void QuickTodoDialog::setUnit(EstUnit unit) {
    unit_ = unit;
    sync();
}

void QuickTodoDialog::setQuadrant(std::optional<Quadrant> quadrant) {
    quadrant_ = quadrant;
    sync();
}

void QuickTodoDialog::setPullToday(bool on) {
    pullToday_ = on;
    sync();
}

void QuickTodoDialog::pickDue() {
    if (saving_ || closed_) return;
    // The calendar opens on the typed date if it parses, otherwise on the current day.
    const QDate initial = parseIsoDate(due_->text().trimmed().toStdString()).value_or(QDate::currentDate());
    QPointer<QuickTodoDialog> self(this);
    auto picked = container_.read(dialogsProvider)->calendarDate(this, initial, L10nScope::of(this).poolDueHint());
    // The dialog can be destroyed or closed while the calendar is open. self is tested first
    // because closed_ may not be read on a destroyed object; a dismissed calendar leaves the text
    // as it was.
    if (!self || closed_ || !picked) return;
    // Setting the text fires textChanged, so the subtitle follows without a call to sync() here.
    due_->setText(QString::fromStdString(isoDate(*picked)));
}

// Validation runs before saving_ is set, so a rejected title or estimate leaves the form open for
// correction with nothing written.
void QuickTodoDialog::submit() {
    if (saving_ || closed_) return;
    const AppLocalizations& l = L10nScope::of(this);
    const QString title = title_->text().trimmed();
    if (title.isEmpty()) {
        error_->setError(l.poolTitleRequired());
        return;
    }
    const QString estText = est_->text().trimmed();
    std::optional<std::int64_t> estMinutes;
    // An empty estimate is allowed and stays unset; text that is not a positive number stops the
    // save instead of being dropped.
    if (!estText.isEmpty()) {
        auto number = positiveNumber(estText);
        if (!number) {
            error_->setError(l.quickTodoEstInvalid());
            return;
        }
        estMinutes = estMinutesOf(unit_, *number);
    }
    const QString due = due_->text().trimmed();
    // Set before sync() so that the buttons go off and the caption changes before the write
    // begins.
    saving_ = true;
    error_->setError({});
    sync();

    QPointer<QuickTodoDialog> self(this);
    // The parent is remembered now because a pull warning is shown on it after this dialog has
    // closed.
    QPointer<QWidget> page(parentWidget());
    auto repos = container_.read(repositoriesProvider);
    const QString tag = QStringLiteral("quick-todo-dialog");
    std::string id;
    // A failed create is shown in the form's own error line and returns false; the branch below
    // then clears saving_ so the same input can be tried again.
    const bool created = runShownIn(
        this, tag, dialogErrorWording, [this](const QString& message) { error_->setError(message); }, [&] {
            id = repos->todo.create(title.toStdString(),
                                    due.isEmpty() ? std::nullopt : std::optional<std::string>(due.toStdString()),
                                    estMinutes,
                                    quadrant_ ? std::optional<std::string>(std::string(code(*quadrant_))) : std::nullopt);
        });
    if (!created) {
        if (!self) return;
        saving_ = false;
        sync();
        return;
    }
    // Saved: a failing pull is reported after the close, so Save cannot make the to-do twice.
    QString warning;
    if (pullToday_) {
        const std::string date = due.isEmpty() ? container_.read(todoPullTargetDateProvider) : due.toStdString();
        // caught() hands the exception back as a value, so a failed pull does not skip the steps
        // below that refresh the pool and close the form.
        if (const std::exception_ptr failure = caught([&] { repos->todo.pullToPlan(id, date); })) {
            warning = l.poolPullFailedPrefix() + errorMessage(failure);
            printFailure(tag, warning);
        }
    }
    container_.invalidate(todoPoolProvider);
    if (!self) return;
    // Marked closed before accept(), so code that runs while the dialog closes already sees the
    // final state. saving_ stays set, as this form saves one to-do and is then done.
    closed_ = true;
    accept();
    if (!warning.isEmpty() && page) OverlayHost::of(page).showMessage(tag, warning);
}

} // namespace zp
