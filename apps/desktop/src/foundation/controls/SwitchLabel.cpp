/*
 * Paints a small on/off switch and sets it in a row with a text label. A click flips the switch,
 * and the row passes its toggled signal on as its own.
 */
#include "apps/desktop/src/foundation/controls/SwitchLabel.h"

#include "apps/desktop/src/foundation/controls/CalendarStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>

namespace zp {

CompactSwitch::CompactSwitch(const QString& key, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(key);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void CompactSwitch::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(4, 6, 28, 12);
    p.setPen(isChecked() ? Qt::NoPen : QPen(t.lineStrong, 1));
    p.setBrush(isChecked() ? t.accentLine : t.sunken);
    p.drawRoundedRect(track, 6, 6);
    // QRectF::right() is the true edge, 4 + 28 = 32, so the 10-pixel knob spans 21 to 31 when on
    // and 5 to 15 when off, one pixel inside the track either way.
    const double x = isChecked() ? track.right() - 11 : track.left() + 1;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? t.paper : t.meta);
    p.drawEllipse(QRectF(x, track.top() + 1, 10, 10));
    if (hasFocus()) {
        p.setPen(QPen(t.accentLine, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), 8, 8);
    }
}

SwitchLabel::SwitchLabel(const QString& switchKey, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    switch_ = new CompactSwitch(switchKey, this);
    label_ = calendarLabel(QString(), &ThemeTokens::ink2, calendarMetricsOf(parent).labelSize, this);
    row->addWidget(switch_);
    row->addWidget(label_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(switch_, &QAbstractButton::toggled, this, &SwitchLabel::toggled);
}

void SwitchLabel::setLabel(const QString& text) { label_->setText(text); }

// The blocker silences the switch until this returns, so toggled() isn't emitted and an owner can
// set the value from its own handler without a loop. The switch still repaints, as setChecked()
// asks for that itself.
void SwitchLabel::setValue(bool value) {
    const QSignalBlocker block(switch_);
    switch_->setChecked(value);
}

} // namespace zp
