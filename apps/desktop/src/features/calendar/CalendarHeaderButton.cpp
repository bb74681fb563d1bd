/*
 * Paints a header button by hand, on top of the click and press handling of QAbstractButton. The
 * enter and leave handlers keep hovered_, and paintEvent combines it with isDown() to pick the
 * colours. Text and font arrive through setLabel, and sizeHint measures both.
 */
#include "apps/desktop/src/features/calendar/CalendarHeaderButton.h"

#include "apps/desktop/src/foundation/controls/CalendarStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace zp {

CalendarHeaderButton::CalendarHeaderButton(const QString& key, Chevron chevron, QWidget* parent)
    : QAbstractButton(parent), chevron_(chevron) {
    setObjectName(key);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void CalendarHeaderButton::setLabel(const QString& text, const QString& tooltip) {
    setText(text);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    // The font is set before updateGeometry() because sizeHint measures the text with it.
    setFont(shellFont(this, ShellFace::ui, calendarMetricsOf(this).labelSize));
    updateGeometry();
    update();
}

QSize CalendarHeaderButton::sizeHint() const {
    const DensityMetrics& m = calendarMetricsOf(this);
    const int side = int(m.headerButtonSize);
    if (chevron_ != Chevron::none) return {side, side};
    // With a side of 28 and a padX of 10, a text 40 wide gives 60 by 28, while one 5 wide stays a
    // 28 square.
    const int width = QFontMetrics(font()).horizontalAdvance(text()) + 2 * int(m.padX);
    return {std::max(side, width), side};
}

void CalendarHeaderButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CalendarHeaderButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CalendarHeaderButton::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-wide pen on whole pixels, so the border stays sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.lineStrong, 1));
    // Pressed is tested before hovered, as the mouse is usually still over the button while it is
    // held down.
    p.setBrush(isDown() ? t.sunken : hovered_ ? t.keycap : t.card);
    p.drawRoundedRect(box, 4, 4);
    const QColor fg = hovered_ ? t.ink : t.ink2;
    if (chevron_ == Chevron::none) {
        p.setPen(fg);
        p.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // A 5 by 10 chevron around the centre.
    const QPointF c = QRectF(rect()).center();
    // The sign of dx turns the tip: around (14, 14) the left chevron runs (16.5, 9), (11.5, 14),
    // (16.5, 19).
    const double dx = chevron_ == Chevron::left ? -2.5 : 2.5;
    QPainterPath path;
    path.moveTo(c.x() - dx, c.y() - 5);
    path.lineTo(c.x() + dx, c.y());
    path.lineTo(c.x() - dx, c.y() + 5);
    p.setPen(QPen(fg, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

} // namespace zp
