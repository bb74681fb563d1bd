/*
 * Shows a minute of the day in an hour box and a minute box and reports the user's picks to an
 * owner. A pick goes through picked() to the callback, and the owner answers with setValue() if it
 * accepts the choice. The field doesn't store a pick itself, so show() afterwards puts the boxes
 * back to the held value.
 */
#include "apps/desktop/src/foundation/controls/TimeField.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zp {

namespace {

// Pads to two places: 5 gives "05".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Entries run from 0 to count - 1 in order, so an entry's index is its hour or minute; picked()
// and show() rely on that.
QComboBox* column(QWidget* parent, const QString& key, int count) {
    auto* box = new QComboBox(parent);
    box->setObjectName(key);
    // The wheel must not give the box focus: a dialog scrolled past it would change the time.
    box->setFocusPolicy(Qt::StrongFocus);
    box->setFont(fontOf(sansFamilies(), 13));
    for (int i = 0; i < count; ++i) box->addItem(twoDigits(i), i);
    return box;
}

} // namespace

TimeField::TimeField(std::optional<int> value, Changed onChanged, QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("time-field"));
    hourCaption_ = new QLabel(this);
    minuteCaption_ = new QLabel(this);
    for (QLabel* caption : {hourCaption_, minuteCaption_}) caption->setFont(fontOf(sansFamilies(), 10));
    hour_ = column(this, QStringLiteral("time-field-hour"), 24);
    minute_ = column(this, QStringLiteral("time-field-minute"), 60);
    clear_ = new QToolButton(this);
    clear_->setObjectName(QStringLiteral("time-field-clear"));
    clear_->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    clear_->setAutoRaise(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto addColumn = [&](QLabel* caption, QComboBox* box) {
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        col->addWidget(caption);
        col->addWidget(box);
        row->addLayout(col, 1);
    };
    addColumn(hourCaption_, hour_);
    addColumn(minuteCaption_, minute_);
    row->addWidget(clear_, 0, Qt::AlignBottom);

    for (QComboBox* box : {hour_, minute_}) box->installEventFilter(this);
    // activated comes from the user's choices, not from setCurrentIndex(), and also when the same
    // entry is picked again.
    connect(hour_, &QComboBox::activated, this, [this](int index) { picked(true, index); });
    connect(minute_, &QComboBox::activated, this, [this](int index) { picked(false, index); });
    // Just reports the wish for no time; the boxes empty when the owner calls setValue() with
    // nothing.
    connect(clear_, &QToolButton::clicked, this, [this] {
        if (onChanged_) onChanged_(std::nullopt);
    });
    relabel();
    show();
}

// Returning true keeps the box from handling the wheel, while ignore() leaves the event unaccepted
// so that Qt offers it to the parent widget.
bool TimeField::eventFilter(QObject* watched, QEvent* event) {
    // An unfocused box lets the wheel pass on to what scrolls around it.
    if (event->type() == QEvent::Wheel && (watched == hour_ || watched == minute_) &&
        !static_cast<QWidget*>(watched)->hasFocus()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TimeField::setValue(std::optional<int> value) {
    value_ = value;
    show();
}

void TimeField::picked(bool hourColumn, int index) {
    if (showing_ || index < 0) return;
    // The column that wasn't picked keeps its part: with 605 (10:05) held, picking hour 14 gives
    // 14 * 60 + 5 = 845, and picking minute 30 gives 630. With no time held the other part counts
    // as 0, so hour 9 gives 540.
    const int shownHour = value_ && *value_ < 1440 ? *value_ / 60 : 0;
    const int shownMinute = value_ && *value_ < 1440 ? *value_ % 60 : 0;
    // 24:00 has no entry of its own; a pick replaces it as it would replace no time.
    const int minute = hourColumn ? index * 60 + shownMinute : shownHour * 60 + index;
    // The callback may call setValue() on this field, but must not delete it, because show() still
    // runs afterwards.
    if (onChanged_) onChanged_(minute);
    // The owner may keep the old value: the boxes show whatever is held now.
    show();
}

// Hides QWidget::show(): inside this class the name means refreshing the boxes from value_, not
// making the widget visible. showing_ is set meanwhile so that picked() ignores anything the boxes
// report.
void TimeField::show() {
    showing_ = true;
    const AppLocalizations* l10n = L10nScope::find(this) ? &L10nScope::of(this) : &AppLocalizations::zh();
    const bool inDay = value_ && *value_ >= 0 && *value_ < 1440;
    if (inDay) {
        hour_->setCurrentIndex(*value_ / 60);
        minute_->setCurrentIndex(*value_ % 60);
    } else {
        // A box shows its placeholder while no entry is selected, so index -1 makes room for "24"
        // and "00" at 1440, or for the prompts when there is no time.
        hour_->setCurrentIndex(-1);
        minute_->setCurrentIndex(-1);
        hour_->setPlaceholderText(value_ ? QStringLiteral("24") : l10n->timeFieldSelectHour());
        minute_->setPlaceholderText(value_ ? QStringLiteral("00") : l10n->timeFieldSelectMinute());
    }
    // Without a time the minute box is locked, so the hour is picked first and brings minute 0
    // with it.
    minute_->setEnabled(value_.has_value());
    clear_->setEnabled(value_.has_value());
    showing_ = false;
}

void TimeField::relabel() {
    const AppLocalizations* l10n = L10nScope::find(this) ? &L10nScope::of(this) : &AppLocalizations::zh();
    hourCaption_->setText(l10n->timeFieldHour());
    minuteCaption_->setText(l10n->timeFieldMinute());
    clear_->setToolTip(l10n->timeFieldClear());
    clear_->setAccessibleName(l10n->timeFieldClear());
    QPalette p = hourCaption_->palette();
    p.setColor(QPalette::WindowText, ThemeTokens::of(this).meta);
    hourCaption_->setPalette(p);
    minuteCaption_->setPalette(p);
}

// Texts and colour are looked up from this widget, so a new parent can change them just as a new
// language can. show() follows because the placeholders are translated too.
void TimeField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) {
        relabel();
        show();
    }
    QWidget::changeEvent(event);
}

} // namespace zp
