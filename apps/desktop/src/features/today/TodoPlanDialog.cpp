#include "apps/desktop/src/features/today/TodoPlanDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/TimeField.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace zp {

namespace {

// Checks the shape only: 2024-02-31 passes although there is no such day, and pickDate() copes
// with that. An empty or free-form text fails, and the constructor then starts from today.
bool isIsoDate(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

TodoPlanDialog::TodoPlanDialog(ProviderContainer& container, QWidget* context, const QString& initialDate,
                               const ReminderSelection& initialReminder, const QString& todoTitle,
                               const QString& today)
    : ScrimDialog(context), container_(container), date_(isIsoDate(initialDate) ? initialDate : today),
      pc_(initialReminder.pc), mobile_(initialReminder.mobile) {
    setObjectName(QStringLiteral("todo-plan-dialog"));
    const AppLocalizations& l10n = L10nScope::of(context);
    const ThemeTokens& t = ThemeTokens::of(context);
    auto* heading = new QLabel(l10n.dialogTodoPlanTitle(), card());
    heading->setFont(fontOf(serifFamilies(), 18, QFont::DemiBold));
    auto* task = new QLabel(todoTitle, card());
    task->setObjectName(QStringLiteral("todo-plan-task"));
    task->setTextFormat(Qt::PlainText);
    task->setWordWrap(true);
    auto* dateCaption = new QLabel(l10n.todoPlanDate(), card());
    QPalette mp = dateCaption->palette();
    mp.setColor(QPalette::WindowText, t.meta);
    dateCaption->setPalette(mp);
    dateField_ = new QLineEdit(card());
    dateField_->setObjectName(QStringLiteral("todo-plan-date"));
    dateField_->setReadOnly(true);
    dateField_->setCursor(Qt::PointingHandCursor);
    // A read-only line edit has no signal for a click, so eventFilter() watches for the mouse
    // release that opens the calendar.
    dateField_->installEventFilter(this);
    time_ = new TimeField(std::nullopt, [this](std::optional<int> value) {
        start_ = value;
        refresh();
    }, card());
    pcBox_ = new QCheckBox(l10n.reminderPcLabel(), card());
    pcBox_->setObjectName(QStringLiteral("todo-plan-notify-pc"));
    mobileBox_ = new QCheckBox(l10n.reminderMobileLabel(), card());
    mobileBox_->setObjectName(QStringLiteral("todo-plan-notify-mobile"));
    hint_ = new QLabel(l10n.reminderDisabledHint(), card());
    hint_->setObjectName(QStringLiteral("todo-plan-notify-disabled-hint"));
    hint_->setFont(fontOf(sansFamilies(), 12));
    hint_->setPalette(mp);
    // setChecked() does not emit clicked. With toggled instead, refresh() unticking the box while
    // no start is set would overwrite the held flag with false.
    connect(pcBox_, &QCheckBox::clicked, this, [this](bool on) {
        pc_ = on;
        refresh();
    });
    connect(mobileBox_, &QCheckBox::clicked, this, [this](bool on) {
        mobile_ = on;
        refresh();
    });

    auto* cancel = new DialogButton(QStringLiteral("todo-plan-cancel"), l10n.controlsCancel(), DialogButton::Look::text,
                                    card());
    auto* save = new DialogButton(QStringLiteral("todo-plan-confirm"), l10n.planDetailSave(),
                                  DialogButton::Look::filled, card());
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(save, &QAbstractButton::clicked, this, &QDialog::accept);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(cancel);
    actions->addWidget(save);
    for (QWidget* w : std::initializer_list<QWidget*>{heading, task, dateCaption, dateField_, time_, pcBox_, mobileBox_,
                                                      hint_})
        cardLayout()->addWidget(w);
    cardLayout()->addLayout(actions);
    refresh();
}

// The raw flags may still be true without a start, so they are masked here: pc_ true with no
// start_ gives false, and the same pc_ with a start of 540 gives true.
TodoPlanResult TodoPlanDialog::result() const {
    return {date_, start_, start_ && pc_, start_ && mobile_};
}

bool TodoPlanDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dateField_ && event->type() == QEvent::MouseButtonRelease) {
        pickDate();
        return true;
    }
    return ScrimDialog::eventFilter(watched, event);
}

void TodoPlanDialog::pickDate() {
    // The calendar runs while this dialog is open, and the dialog may be destroyed before the call
    // returns. The guard is therefore tested before any member is touched; a cancelled pick leaves
    // date_ as it was.
    QPointer<TodoPlanDialog> alive(this);
    QDate initial = QDate::fromString(date_, Qt::ISODate);
    // A date of the right shape but off the calendar, such as 2024-02-31, parses to an invalid
    // QDate; the picker then opens on the current day.
    if (!initial.isValid()) initial = QDate::currentDate();
    const auto dialogs = container_.read(dialogsProvider);
    const auto picked = dialogs->calendarDate(this, initial, L10nScope::of(this).todoPlanDate());
    if (!alive || !picked) return;
    date_ = picked->toString(QStringLiteral("yyyy-MM-dd"));
    refresh();
}

// Must run after every change of the state. It reads only the members, never the widgets, so a
// start that is cleared and set again brings the earlier ticks back.
void TodoPlanDialog::refresh() {
    dateField_->setText(date_);
    time_->setValue(start_);
    const bool timed = start_.has_value();
    pcBox_->setEnabled(timed);
    mobileBox_->setEnabled(timed);
    // Held while no start is set, shown only once one is.
    pcBox_->setChecked(timed && pc_);
    mobileBox_->setChecked(timed && mobile_);
    hint_->setVisible(!timed);
}

} // namespace zp
