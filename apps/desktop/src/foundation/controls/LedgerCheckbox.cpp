/*
 * Paints a tick box and turns clicks and activate keys into requests to its callback. Both kinds
 * of input end in activate, and the picture changes only once setValue is called with the new
 * value. Whether a callback is set decides focus, cursor, glyph colour and input handling alike,
 * so setOnChanged has to go through applyEnabled.
 */
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ActivateKeys.h"
#include "apps/desktop/src/foundation/controls/FocusRing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zp {

LedgerCheckbox::LedgerCheckbox(bool value, Changed onChanged, const QString& label, LedgerCheckboxShape shape,
                               QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)), shape_(shape) {
    setObjectName(QStringLiteral("ledger-checkbox"));
    setFixedSize(22, 22);
    setAccessibleName(label);
    // The ring is a child of this widget and is deleted with it, so no pointer is kept.
    new FocusRing(this, this, QStringLiteral("focus-ring-border"), false);
    applyEnabled();
}

void LedgerCheckbox::setValue(bool value) {
    if (value == value_) return;
    value_ = value;
    update();
}

void LedgerCheckbox::setOnChanged(Changed onChanged) {
    onChanged_ = std::move(onChanged);
    applyEnabled();
}

void LedgerCheckbox::applyEnabled() {
    setFocusPolicy(onChanged_ ? Qt::StrongFocus : Qt::NoFocus);
    // A new focus policy does not take away focus already held, so it is given up here.
    if (!onChanged_ && hasFocus()) clearFocus();
    setCursor(onChanged_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QString LedgerCheckbox::glyph() const { return value_ ? QStringLiteral("✓") : QStringLiteral("○"); }

QColor LedgerCheckbox::glyphColor() const {
    const ThemeTokens& t = ThemeTokens::of(this);
    if (value_) return t.paper;
    return onChanged_ ? t.ink : t.faint;
}

void LedgerCheckbox::activate() {
    if (onChanged_) onChanged_(!value_);
}

void LedgerCheckbox::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (shape_ == LedgerCheckboxShape::square) {
        QPainterPath path;
        // Half of the 1.5 pen, so the stroke stays inside the 18-pixel box.
        path.addRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 3, 3);
        p.fillPath(path, value_ ? t.ink : t.paper);
        p.setPen(QPen(value_ ? t.ink : t.lineStrong, 1.5));
        p.drawPath(path);
    } else if (value_) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.ink);
        p.drawEllipse(box);
    }
    // For an unticked circle nothing is drawn before this point: the "○" glyph is itself the
    // outline.
    p.setPen(glyphColor());
    p.setFont(monoFont(13));
    p.drawText(rect(), Qt::AlignCenter, glyph());
}

void LedgerCheckbox::mousePressEvent(QMouseEvent* event) {
    if (onChanged_ && event->button() == Qt::LeftButton) {
        // Accepting keeps the press from also reaching the parent.
        event->accept();
        return;
    }
    event->ignore();
}

void LedgerCheckbox::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so
    // letting go outside calls the click off.
    if (onChanged_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        activate();
        return;
    }
    event->ignore();
}

void LedgerCheckbox::keyPressEvent(QKeyEvent* event) {
    if (onChanged_ && isActivateKey(event)) {
        // Repeats are swallowed, so a held key asks once instead of flipping the value over and
        // over.
        if (!event->isAutoRepeat()) activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace zp
