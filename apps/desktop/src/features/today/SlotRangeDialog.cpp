/*
 * Lets the user set the start and end of a slot with two stepper rows and confirm the range. The
 * rows hold no authority over the time: they emit decrease, increase or set, and the dialog clamps
 * the value, repairs the range and writes it back with setMinute. Every change after construction
 * runs through setStart or setEnd, which end in refresh, so the rows, the total and the confirm
 * button stay in step with start_ and end_.
 */
#include "apps/desktop/src/features/today/SlotRangeDialog.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/ReminderCheckboxes.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace zp {

namespace {

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Sets two roles because labels draw their text with WindowText and buttons with ButtonText.
void colour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

QToolButton* stepButton(QWidget* parent, const QString& key) {
    auto* b = new QToolButton(parent);
    b->setObjectName(key);
    b->setAutoRaise(true);
    b->setIconSize({16, 16});
    return b;
}

// Return on the main block and Enter on the keypad are different key codes in Qt.
bool isEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// Child object names are built from key, such as key + "-minus" and key + "-hour", so two rows in
// one dialog need different keys.
SlotStepperRow::SlotStepperRow(const QString& key, QWidget* parent) : QWidget(parent) {
    const ThemeTokens& t = ThemeTokens::of(parent);
    label_ = new QLabel(this);
    label_->setFixedWidth(44);
    label_->setFont(fontOf(sansFamilies(), 13));
    colour(label_, t.meta);
    minus_ = stepButton(this, key + QStringLiteral("-minus"));
    minus_->setText(QStringLiteral("−"));
    plus_ = stepButton(this, key + QStringLiteral("-plus"));
    plus_->setText(QStringLiteral("+"));

    auto* display = new QWidget(this);
    display->setObjectName(key);
    auto* face = new QHBoxLayout(display);
    face->setContentsMargins(0, 0, 0, 0);
    face->setSpacing(2);
    QFont figures = fontOf(sansFamilies(), 15);
    figures.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    // Tabular figures share one width, so the time does not shift as its digits change.
    // QFont::setFeature exists from Qt 6.7 on.
    figures.setFeature(QFont::Tag("tnum"), 1);
#endif
    auto makePicker = [&](const QString& suffix) {
        auto* b = new QToolButton(display);
        b->setObjectName(key + suffix);
        b->setAutoRaise(true);
        b->setFont(figures);
        // The button has no action of its own; a press opens the menu directly.
        b->setPopupMode(QToolButton::InstantPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFocusPolicy(Qt::StrongFocus);
        colour(b, t.ink);
        return b;
    };
    hour_ = makePicker(QStringLiteral("-hour"));
    minute_ = makePicker(QStringLiteral("-minute"));
    auto* colon = new QLabel(QStringLiteral(":"), display);
    colon->setFont(figures);
    colour(colon, t.meta);
    face->addWidget(hour_);
    face->addWidget(colon);
    face->addWidget(minute_);

    QList<int> hours, minutes{0, 15, 30, 45};
    for (int h = 0; h < 24; ++h) hours << h;
    // The menus must exist before the first setMinute, which walks their actions.
    pick(hour_, hours, true);
    pick(minute_, minutes, false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label_);
    row->addWidget(minus_);
    row->addWidget(display);
    row->addWidget(plus_);
    row->addStretch();
    // Signals are forwarded to signals: a click does not change shown_ until the owner answers
    // with setMinute.
    connect(minus_, &QToolButton::clicked, this, &SlotStepperRow::decrease);
    connect(plus_, &QToolButton::clicked, this, &SlotStepperRow::increase);
}

// Builds the menu once. Its actions read shown_ when they are triggered, so each pick combines
// with the time on display: at 570 (09:30), hour 14 emits 870 and minute 45 emits 585.
void SlotStepperRow::pick(QToolButton* button, const QList<int>& values, bool hours) {
    auto* menu = new QMenu(button);
    menu->setObjectName(button->objectName() + QStringLiteral("-menu"));
    menu->setFont(fontOf(sansFamilies(), 13));
    for (int v : values) {
        QAction* action = menu->addAction(two(v));
        action->setData(v);
        // Triggering a checkable action flips its own tick; the setMinute that follows a pick sets
        // all ticks anew from the time.
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, v, hours] {
            const int hour = std::min(shown_ / 60, 23);
            const int minute = shown_ >= 1440 ? 0 : shown_ % 60;
            // 24:00 keeps its hour when only the minute is picked: the end stays at 24:00.
            if (hours) Q_EMIT set(v * 60 + minute);
            else Q_EMIT set(shown_ >= 1440 ? 1440 : hour * 60 + v);
        });
    }
    button->setMenu(menu);
}

void SlotStepperRow::setLabel(const QString& label, const QString& decreaseTip, const QString& increaseTip,
                              const QString& hourTip, const QString& minuteTip) {
    label_->setText(label);
    minus_->setToolTip(decreaseTip);
    plus_->setToolTip(increaseTip);
    hour_->setToolTip(hourTip);
    minute_->setToolTip(minuteTip);
}

// At 1440 the text reads 24:00 and no entry is ticked: there is no hour 24 in the menu, and the
// minute test excludes 1440 because its remainder 0 would tick 00. Changing ticks here does not
// emit triggered, so showing a time cannot come back as a pick.
void SlotStepperRow::setMinute(int minute) {
    shown_ = minute;
    const int hour = minute / 60;
    const int m = minute % 60;
    hour_->setText(two(hour));
    minute_->setText(two(m));
    for (QAction* a : hour_->menu()->actions()) a->setChecked(a->data().toInt() == hour);
    for (QAction* a : minute_->menu()->actions()) a->setChecked(minute < 1440 && a->data().toInt() == m);
}

// The start is aligned downwards and the end upwards, so alignment widens the given range rather
// than cutting it. Without an end, the range begins as 15 minutes from the unaligned start.
SlotRangeDialog::SlotRangeDialog(QWidget* context, const QString& date, int initialStart,
                                 std::optional<int> initialEnd, bool showReminder, const DayWindow& window)
    : ScrimDialog(context), window_(window), start_(alignMinuteDown(initialStart, window)),
      end_(alignMinuteUp(initialEnd.value_or(initialStart + 15), window)) {
    setObjectName(QStringLiteral("slot-range-dialog"));
    const AppLocalizations& l10n = L10nScope::of(context);
    const ThemeTokens& t = ThemeTokens::of(context);
    // An end given at or before the start still opens as a range the dialog can hold.
    keepEndAfterStart();

    auto* title = new QLabel(date + l10n.slotRangeTitleSuffix(), card());
    title->setObjectName(QStringLiteral("slot-range-title"));
    title->setFont(fontOf(sansFamilies(), 16));
    colour(title, t.ink);
    startRow_ = new SlotStepperRow(QStringLiteral("slot-range-start"), card());
    endRow_ = new SlotStepperRow(QStringLiteral("slot-range-end"), card());
    startRow_->setLabel(l10n.slotRangeStart(), l10n.stepDecrease(l10n.slotRangeStart()),
                        l10n.stepIncrease(l10n.slotRangeStart()), l10n.slotRangePickHour(), l10n.slotRangePickMinute());
    endRow_->setLabel(l10n.slotRangeEnd(), l10n.stepDecrease(l10n.slotRangeEnd()),
                      l10n.stepIncrease(l10n.slotRangeEnd()), l10n.slotRangePickHour(), l10n.slotRangePickMinute());
    total_ = new QLabel(card());
    total_->setObjectName(QStringLiteral("slot-range-total"));
    total_->setFont(fontOf(sansFamilies(), 12.5));
    colour(total_, t.meta);

    cardLayout()->setSpacing(12);
    cardLayout()->addWidget(title);
    cardLayout()->addWidget(startRow_);
    cardLayout()->addWidget(endRow_);
    cardLayout()->addWidget(total_);
    if (showReminder) {
        // The callback stores the choice in reminder_, which range() reads, and hands it back to
        // the boxes to display. It uses reminderBoxes_, which is assigned only once the
        // constructor call returns. Without the boxes, range() carries the default reminder_.
        reminderBoxes_ = new ReminderCheckboxes(reminder_, [this](const ReminderSelection& value) {
            reminder_ = value;
            reminderBoxes_->setValue(value);
        }, true, card());
        cardLayout()->addWidget(reminderBoxes_);
    }
    auto* cancel = new DialogButton(QStringLiteral("slot-range-cancel"), l10n.slotRangeCancel(),
                                    DialogButton::Look::text, card());
    confirm_ = new DialogButton(QStringLiteral("slot-range-confirm"), l10n.slotRangeConfirm(),
                                DialogButton::Look::filled, card());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm_);
    cardLayout()->addLayout(buttons);

    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QAbstractButton::clicked, this, &SlotRangeDialog::confirm);
    // Steps and menu picks meet in the same setters, so both obey the same limits.
    connect(startRow_, &SlotStepperRow::decrease, this, [this] { bumpStart(-15); });
    connect(startRow_, &SlotStepperRow::increase, this, [this] { bumpStart(15); });
    connect(startRow_, &SlotStepperRow::set, this, &SlotRangeDialog::setStart);
    connect(endRow_, &SlotStepperRow::decrease, this, [this] { bumpEnd(-15); });
    connect(endRow_, &SlotStepperRow::increase, this, [this] { bumpEnd(15); });
    connect(endRow_, &SlotStepperRow::set, this, &SlotRangeDialog::setEnd);
    // Enter confirms wherever the focus is, a focused menu button included; a focused dialog
    // button answers for itself.
    for (QWidget* w : findChildren<QWidget*>())
        if (!qobject_cast<DialogButton*>(w) && !qobject_cast<QMenu*>(w)) w->installEventFilter(this);
    // Comes last because it writes to both rows, the total and the confirm button.
    refresh();
}

// The lower limit is the window's start, but the upper one is 24:00 and not the window's end.
int SlotRangeDialog::clampMinute(int minute) const { return std::clamp(minute, window_.startMinute(), 1440); }

// The start wins a conflict and the end moves. With the start at 600 and an end picked at 540, the
// end is recomputed from 615.
void SlotRangeDialog::keepEndAfterStart() {
    if (start_ >= end_) end_ = alignMinuteUp(start_ + 15, window_);
}

// The end moves only if the new start reaches it, so the length is not kept: moving the start of
// 10:00-11:00 to 10:30 leaves 10:30-11:00.
void SlotRangeDialog::setStart(int minute) {
    start_ = clampMinute(minute);
    keepEndAfterStart();
    refresh();
}

// Never moves the start. An end at or before it is replaced by one derived from the start.
void SlotRangeDialog::setEnd(int minute) {
    end_ = clampMinute(minute);
    keepEndAfterStart();
    refresh();
}

// Pushes the state to the widgets only; setMinute emits no decrease, increase or set, so this
// cannot loop back into the setters.
void SlotRangeDialog::refresh() {
    const AppLocalizations& l10n = L10nScope::of(this);
    startRow_->setMinute(start_);
    endRow_->setMinute(end_);
    total_->setText(l10n.slotRangeTotal(end_ - start_));
    confirm_->setEnabled(canConfirm());
}

// Checks again because Enter arrives here without passing the button, which may be disabled.
void SlotRangeDialog::confirm() {
    if (canConfirm()) accept();
}

// Sees keys before the focused child does. Returning true consumes Enter even when the range
// cannot be confirmed, so a focused menu button does not react to it.
bool SlotRangeDialog::eventFilter(QObject* watched, QEvent* event) {
    if (isEnterKey(event)) {
        confirm();
        return true;
    }
    return ScrimDialog::eventFilter(watched, event);
}

// Handles an Enter that reaches the dialog itself in the same way, instead of leaving it to the
// base class. Other keys keep the base behaviour.
void SlotRangeDialog::keyPressEvent(QKeyEvent* event) {
    if (isEnterKey(event)) {
        confirm();
        return;
    }
    ScrimDialog::keyPressEvent(event);
}

} // namespace zp
