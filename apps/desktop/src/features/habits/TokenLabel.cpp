/*
 * Draws the label's text itself, looking the theme colour up at each repaint instead of storing
 * it.
 */
#include "apps/desktop/src/features/habits/TokenLabel.h"

#include <QPainter>

namespace zp {

TokenLabel::TokenLabel(const QString& text, Role role, QWidget* parent) : QLabel(text, parent), role_(role) {}

void TokenLabel::setRole(Role role) {
    if (role == role_) return;
    role_ = role;
    update();
}

QColor TokenLabel::colour() const { return ThemeTokens::of(this).*role_; }

void TokenLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(colour());
    int flags = static_cast<int>(alignment());
    if (wordWrap()) flags |= Qt::TextWordWrap;
    // This replaces QLabel's own drawing, so markup in the text would appear literally.
    p.drawText(contentsRect().adjusted(margin(), margin(), -margin(), -margin()), flags, text());
}

} // namespace zp
