/*
 * Places a one-line message near the bottom of its parent, centred, and paints it. Both functions
 * rely on the same text, font and 16-pixel side margins, so these must change together.
 */
#include "apps/desktop/src/foundation/controls/InkLine.h"

#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/TextFit.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace zp {

void placeInkLine(QWidget* line, const QString& text) {
    auto* window = line->parentWidget();
    // At least 16 pixels stay free on each side: a parent 400 wide caps the line at 368.
    const int w = std::min(window->width() - 32, fullTextWidth(line->font(), text) + 32);
    const int h = line->fontMetrics().height() + 20;
    // A parent narrower than 32 would make w negative, hence the floor of 0.
    line->setGeometry((window->width() - w) / 2, window->height() - h - 24, std::max(0, w), h);
}

void paintInkLine(QWidget* line, const QString& text) {
    const ThemeTokens& t = ThemeTokens::of(line);
    QPainter p(line);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(line->rect()), 4, 4);
    p.fillPath(box, t.ink);
    p.setPen(t.paper);
    p.setFont(line->font());
    p.drawText(line->rect().adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               fittedText(line->font(), text, line->width() - 32));
}

} // namespace zp
