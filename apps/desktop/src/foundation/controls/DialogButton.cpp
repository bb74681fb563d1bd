/*
 * Draws a dialog's push button by hand on top of QAbstractButton, which still supplies the text,
 * the click signal and the Space key. The look is fixed at construction; painting combines it with
 * the enabled, hovered and focused states and asks the theme for its colours each time. The event
 * handlers keep the hover flag and cursor up to date and request the repaint.
 */
#include "apps/desktop/src/foundation/controls/DialogButton.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace zp {

DialogButton::DialogButton(const QString& key, const QString& text, Look look, QWidget* parent)
    : QAbstractButton(parent), look_(look) {
    setObjectName(key);
    setText(text);
    // This is a copy of the label, so code that calls setText later has to set the accessible name
    // too.
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(fontOf(sansFamilies(), 13.5, look == Look::filled ? QFont::Medium : QFont::Normal));
}

QColor DialogButton::labelColor() const {
    const ThemeTokens& t = ThemeTokens::of(this);
    if (!isEnabled()) return t.faint;
    switch (look_) {
    case Look::danger: return t.accentInk;
    case Look::filled: return t.paper;
    case Look::text: break;
    }
    return t.ink;
}

QSize DialogButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Leaves 14 px on each side of the label and at least 32 px of height: a 40 px label in a 17
    // px high font asks for 68 by 32, since 17 + 14 is only 31.
    return {fm.horizontalAdvance(text()) + 28, std::max(32, fm.height() + 14)};
}

void DialogButton::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The 1 px inset keeps the 2 px focus outline, which straddles this path, inside the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    const bool on = isEnabled();
    // Disabled, a filled button keeps its place as a sunken box with a faint label.
    if (look_ == Look::filled) p.fillPath(box, !on ? t.sunken : hovered_ ? t.ink2 : t.ink);
    else if (hovered_ && on) p.fillPath(box, t.selectedFill);
    if (look_ == Look::filled && !on) {
        p.setPen(QPen(t.line, 1));
        p.drawPath(box);
    }
    if (hasFocus() && on) {
        p.setPen(QPen(look_ == Look::filled ? t.accentLine : t.ink, 2));
        p.drawPath(box);
    }
    p.setPen(labelColor());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void DialogButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void DialogButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void DialogButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QAbstractButton::changeEvent(event);
}

void DialogButton::keyPressEvent(QKeyEvent* event) {
    // Return and keypad Enter press the focused button, like Space.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        // Returning without the base class leaves the key press accepted, so it does not travel on
        // to the parent dialog.
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace zp
