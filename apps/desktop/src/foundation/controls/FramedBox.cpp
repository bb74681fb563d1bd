/*
 * Draws rounded, bordered boxes, with PaperFrame filling its own bounds through drawFramedBox.
 */
#include "apps/desktop/src/foundation/controls/FramedBox.h"

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QPainter>

namespace zp {

void drawFramedBox(QPainter& p, const QRectF& box, const QColor& border, const QBrush& fill, qreal radius) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // Centred half a pixel in, the one-pixel border fills whole pixels: at a left edge of 0 it
    // covers 0 to 1.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void PaperFrame::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    drawFramedBox(p, rect(), t.line, t.paper, radius_);
}

} // namespace zp
