/*
 * Shared pieces for the Today page: emptying a layout, painting a chip's box, text that is cut to
 * fit, and rows that can be dragged. ElidedLabel breaks its text in linesAt(), which serves both
 * its height and its painting, so the two agree on the number of lines. DragSourceRow keeps the
 * press point in pressAt_ from press to release; a far enough move turns it into a drag, otherwise
 * the release is a tap.
 */
#include "apps/desktop/src/features/today/TodayRailBits.h"

#include "apps/desktop/src/features/today/DayGridDrag.h"

#include <QApplication>
#include <cmath>
#include <QDrag>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

namespace zp {

// takeAt() hands over the item, so it is deleted here. The widget is hidden now and deleted later,
// because the call may come from one of its own events. Only direct items are handled; widgets
// inside a nested layout are not.
void clearRows(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Must be called from the widget's own paint event. The painter ends on return, so the caller can
// then open its own for the text.
void paintChipBox(QWidget* widget, const QColor& fill, const QColor& border) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

ShellLabel* makeRailNote(const QString& key, const QString& text, bool error, double size, QWidget* parent) {
    auto* note = new ShellLabel(text, error ? &ThemeTokens::accentInk : &ThemeTokens::faint, parent);
    if (!key.isEmpty()) note->setObjectName(key);
    note->setFont(shellFont(parent, ShellFace::ui, size));
    note->setLineHeight(1.45);
    return note;
}

// A maxLines of 0 or less means no limit, and 1 gives a fixed one-line height. Any other value
// makes the height depend on the width. The tooltip holds the full text, whatever is cut.
ElidedLabel::ElidedLabel(const QString& text, TokenRole colour, QWidget* parent, int maxLines)
    : QWidget(parent), text_(text), colour_(colour), maxLines_(std::max(0, maxLines)) {
    setToolTip(text);
    QSizePolicy policy(QSizePolicy::Expanding, maxLines_ == 1 ? QSizePolicy::Fixed : QSizePolicy::Minimum);
    policy.setHeightForWidth(maxLines_ != 1);
    setSizePolicy(policy);
}

// A font height of 16 gives 19.2, rounded up to 20.
int ElidedLabel::lineHeight() const { return int(std::ceil(QFontMetrics(font()).height() * 1.2)); }

// Asks for the whole text on one line, even where wrapping is allowed; heightForWidth() gives the
// height for narrower widths.
QSize ElidedLabel::sizeHint() const {
    const QFontMetrics m(font());
    return {m.horizontalAdvance(text_) + 1, lineHeight()};
}

QSize ElidedLabel::minimumSizeHint() const { return {24, lineHeight()}; }

// A single line is simply elided. Otherwise QTextLayout finds the breaks, and the result has at
// least one entry, so the height is never zero lines.
QStringList ElidedLabel::linesAt(int width) const {
    const QFontMetrics m(font());
    if (maxLines_ == 1) return {m.elidedText(text_, Qt::ElideRight, width)};
    QTextLayout layout(text_, font());
    layout.setTextOption(QTextOption(Qt::AlignLeft));
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        const int from = line.textStart();
        // With a limit of 2, the first pass adds a full line; on the second one line is already
        // there, so all the remaining text is elided into it and the loop ends.
        if (maxLines_ > 0 && out.size() == maxLines_ - 1) {
            // The last allowed line takes the rest of the text, cut to fit.
            out << m.elidedText(text_.mid(from).trimmed(), Qt::ElideRight, width);
            break;
        }
        out << text_.mid(from, line.textLength()).trimmed();
    }
    layout.endLayout();
    if (out.isEmpty()) out << QString();
    return out;
}

// The width is capped at the maximum the widget can take, as a wider guess would count too few
// lines. Three lines of 20 give 60.
int ElidedLabel::heightForWidth(int width) const {
    return int(linesAt(std::min(width, maximumWidth())).size()) * lineHeight();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(ThemeTokens::of(this).*colour_);
    const QStringList lines = linesAt(width());
    const int step = lineHeight();
    // The block of lines centred in the row, as a single line is.
    int y = (height() - step * int(lines.size())) / 2;
    for (const QString& line : lines) {
        p.drawText(QRect(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}

QPixmap dragChipPixmap(const QWidget* context, const QString& title) {
    const ThemeTokens& t = ThemeTokens::of(context);
    const QFont font = shellFont(context, ShellFace::ui, 12);
    const QFontMetrics metrics(font);
    // The chip is at most 220 wide: 16 for padding and 2 for the border leave 202 for the text. A
    // text 100 wide gives a chip of 118.
    const int maxText = 220 - 16 - 2;
    const QString shown = metrics.elidedText(title, Qt::ElideRight, maxText);
    const QSize size(std::min(220, metrics.horizontalAdvance(shown) + 16 + 2), metrics.height() + 8 + 2);
    const qreal ratio = context ? context->devicePixelRatioF() : 1.0;
    // The pixmap is made in device pixels, so a chip 118 wide takes 236 at a ratio of 2. Once the
    // ratio is set, the drawing below works in logical sizes again.
    QPixmap image(size * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.lineStrong, 1));
    p.setBrush(t.card);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    p.setFont(font);
    p.setPen(t.ink);
    p.drawText(QRect(9, 5, size.width() - 18, size.height() - 10), Qt::AlignLeft | Qt::AlignVCenter, shown);
    return image;
}

DragSourceRow::DragSourceRow(const QString& key, const QString& payload, Grab grab, Feedback feedback,
                             QWidget* parent)
    : QWidget(parent), payload_(payload), grab_(grab), feedback_(std::move(feedback)) {
    setObjectName(key);
    setCursor(Qt::OpenHandCursor);
}

// The payload and the hot spot get the same offset, so the drop target and the picture under the
// cursor agree on where the row was grabbed. Without keepOffset it is the top left corner.
DragStart DragSourceRow::dragStart(QPoint pressAt) const {
    const QPoint offset = grab_ == Grab::keepOffset ? pressAt : QPoint(0, 0);
    return {makeDragPayload(payload_, offset), offset};
}

// Manhattan length adds both directions: with a start distance of 10, a move of 6 across and 5
// down counts 11 and starts the drag.
bool DragSourceRow::startsDrag(QPoint pressAt, QPoint at, Qt::MouseButtons held) const {
    return (held & Qt::LeftButton) && (at - pressAt).manhattanLength() >= QApplication::startDragDistance();
}

void DragSourceRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressAt_ = event->position().toPoint();
    event->accept();
}

void DragSourceRow::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_ || !startsDrag(*pressAt_, event->position().toPoint(), event->buttons())) {
        event->ignore();
        return;
    }
    const DragStart start = dragStart(*pressAt_);
    // Cleared before exec(), which runs its own event loop until the drop, so that no later
    // release counts as a tap and no further move starts a second drag.
    pressAt_.reset();
    auto* drag = new QDrag(this);
    drag->setMimeData(start.data);
    if (feedback_) drag->setPixmap(feedback_());
    drag->setHotSpot(start.hotSpot);
    drag->exec(Qt::MoveAction);
}

void DragSourceRow::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs a left press still pending and a release inside the row. After a drag pressAt_
    // is empty, so the release does nothing.
    const bool tap = pressAt_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressAt_.reset();
    event->accept();
    if (tap && onTap_) onTap_();
}

} // namespace zp
