/*
 * Paints one rounded rectangle, filled or outlined, at a fixed size. The colour is kept as a theme
 * role and looked up at each paint.
 */
#include "apps/desktop/src/features/calendar/CalendarMarks.h"

#include <QPainter>

namespace zp {

CalendarMark::CalendarMark(const QString& key, QSize size, TokenRole colour, double radius, QWidget* parent, Style style)
    : QWidget(parent), colour_(colour), radius_(radius), style_(style) {
    setObjectName(key);
    setFixedSize(size);
}

void CalendarMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = ThemeTokens::of(this).*colour_;
    if (style_ == Style::filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(rect()), radius_, radius_);
    } else {
        // The inset keeps the stroke inside: a 10 by 10 mark draws its path from 0.5 to 9.5.
        p.setPen(QPen(colour, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }
}

} // namespace zp
