/*
 * Draws a wrapping row of choice chips as one painted widget, with mouse, hover and keyboard all
 * working on row indices. measure() turns chips_ into the parallel widths_, texts_ and rects_, and
 * has to run after a change of chips or font because painting indexes them together. paintEvent
 * copies a cached picture of the chips at rest and draws the selected, hovered and keyboard chips
 * over it. A pick only reports the chip's id through onPicked_; the selected look changes when
 * setSelected is called.
 */
#include "apps/desktop/src/features/habits/HabitChartSwitcher.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace zp {

namespace {

// The gaps of a wrapping chip row.
constexpr int gapX = 6;
constexpr int gapY = 4;

} // namespace

HabitChartSwitcher::HabitChartSwitcher(Picked onPicked, QWidget* parent)
    : PaintedRowList(parent), onPicked_(std::move(onPicked)) {
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Wrapping makes the height depend on the width, so a layout has to ask heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    measure();
}

void HabitChartSwitcher::measure() {
    const AppTheme* theme = AppTheme::of(this);
    // 12.5 is used when no theme is found or its label size is not positive.
    const double size = theme && theme->text.labelLarge.size > 0 ? theme->text.labelLarge.size : 12.5;
    // As the choice chips: sized by the selected weight, so a switch never shifts the row.
    font_ = fontOf(sansFamilies(), size);
    selectedFont_ = fontOf(sansFamilies(), size, QFont::Medium);
    const QFontMetrics fm(selectedFont_);
    chipHeight_ = std::max(26, fm.height() + 8);
    widths_.clear();
    texts_.clear();
    for (const Chip& chip : chips_) {
        // Uses the metrics of the selected weight: a label 40 px wide there gives a chip of 40 +
        // 18 + 2 = 60 px, whether or not it is selected.
        widths_.push_back(fm.horizontalAdvance(chip.label) + 18 + 2);
        QStaticText text(chip.label);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font_);
        texts_.push_back(std::move(text));
    }
    prepareSelected();
    // paintEvent's key holds size, pixel ratio and theme but neither labels nor fonts, so the
    // picture must be dropped here or old texts would stay in sight.
    rest_ = QPixmap();
    laidWidth_ = -1;
    // Needs the new widths_ and chipHeight_, so it comes after the loop.
    arrange(width(), &rects_);
    laidWidth_ = width();
    updateGeometry();
    update();
}

void HabitChartSwitcher::setChips(std::vector<Chip> chips) {
    if (chips == chips_) return;
    chips_ = std::move(chips);
    // The pressed, hovered and current rows are indices into the old chips, so they are forgotten
    // or clamped before the new ones are measured. When five chips become three, current row 4
    // turns into 2.
    pressed_ = -1;
    forgetHover();
    if (currentRow() >= paintedRowCount()) keepCurrentRow(paintedRowCount() - 1);
    measure();
}

void HabitChartSwitcher::prepareSelected() {
    const int i = indexOf(selected_);
    // An id without a chip gives an empty text; paintEvent then skips the selected chip, as its
    // index is -1.
    selectedText_ = QStaticText(i < 0 ? QString() : chips_[static_cast<std::size_t>(i)].label);
    selectedText_.setTextFormat(Qt::PlainText);
    selectedText_.prepare(QTransform(), selectedFont_);
}

void HabitChartSwitcher::setSelected(const std::string& id) {
    if (id == selected_) return;
    // Looked up before selected_ changes, so that the chip losing the selection is repainted too.
    // repaintChip ignores -1, so either id may be unknown.
    const int before = indexOf(selected_);
    selected_ = id;
    prepareSelected();
    repaintChip(before);
    repaintChip(indexOf(id));
}

int HabitChartSwitcher::indexOf(const std::string& id) const {
    for (int i = 0; i < static_cast<int>(chips_.size()); ++i)
        if (chips_[static_cast<std::size_t>(i)].id == id) return i;
    return -1;
}

QRect HabitChartSwitcher::chipRect(const std::string& id) const {
    const int i = indexOf(id);
    return i < 0 || i >= static_cast<int>(rects_.size()) ? QRect() : rects_[static_cast<std::size_t>(i)];
}

QString HabitChartSwitcher::paintedRowName(int row) const {
    return row < 0 || row >= paintedRowCount() ? QString() : chips_[static_cast<std::size_t>(row)].label;
}

QRect HabitChartSwitcher::paintedRowRect(int row) const {
    return row < 0 || row >= static_cast<int>(rects_.size()) ? QRect() : rects_[static_cast<std::size_t>(row)];
}

// Places chips from left to right and returns the total height; with null rects it only measures.
// At width 130 and height 26, three chips of 60 px start at x 0, 66 and, since 132 + 60 passes
// 130, at 0 on a second line, for a height of 26 + 4 + 26 = 56.
int HabitChartSwitcher::arrange(int width, std::vector<QRect>* rects) const {
    if (rects) rects->clear();
    if (chips_.empty()) return 0;
    int x = 0, y = 0;
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        const int w = widths_[i];
        // The x > 0 test lets a chip wider than the whole row stay at the start of its line and
        // not leave an empty line above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += chipHeight_ + gapY;
        }
        if (rects) rects->emplace_back(x, y, w, chipHeight_);
        x += w + gapX;
    }
    return y + chipHeight_;
}

int HabitChartSwitcher::heightForWidth(int width) const { return arrange(width, nullptr); }
QSize HabitChartSwitcher::sizeHint() const {
    // 600 stands in as long as no positive width has been laid out.
    const int w = laidWidth_ > 0 ? laidWidth_ : 600;
    return {w, heightForWidth(w)};
}
QSize HabitChartSwitcher::minimumSizeHint() const { return {0, chips_.empty() ? 0 : chipHeight_}; }

void HabitChartSwitcher::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The rects depend on the width alone, so a change of height keeps them; the picture is still
    // renewed, because paintEvent's key holds the full size.
    if (width() != laidWidth_) {
        rest_ = QPixmap();
        arrange(width(), &rects_);
        laidWidth_ = width();
    }
}

void HabitChartSwitcher::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::PaletteChange)
        measure();
    QWidget::changeEvent(event);
}

void HabitChartSwitcher::paintChip(QPainter& p, int i, bool selected, bool hovered, bool current,
                                   const ThemeTokens& t) const {
    const QRect& r = rects_[static_cast<std::size_t>(i)];
    // The half-pixel inset centres the 1 px outline on whole pixels, so it is not smeared over
    // two.
    const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(selected ? t.ink : t.lineStrong, 1));
    p.setBrush(selected ? t.selectedFill : t.paper);
    p.drawRoundedRect(box, 4, 4);
    if (current) {
        p.setPen(QPen(t.accentLine, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(-0.25, -0.25, 0.25, 0.25), 4, 4);
    }
    p.setPen(selected || hovered ? t.ink : t.meta);
    const QStaticText& text = selected ? selectedText_ : texts_[static_cast<std::size_t>(i)];
    p.setFont(selected ? selectedFont_ : font_);
    const QSizeF size = text.size();
    p.drawStaticText(QPointF(r.left() + (r.width() - size.width()) / 2, r.top() + (r.height() - size.height()) / 2),
                     text);
}

void HabitChartSwitcher::paintEvent(QPaintEvent* event) {
    const ThemeTokens& t = ThemeTokens::of(this);
    const QRect exposed = event->rect();
    // Every chip at rest is drawn once into a picture; a switch then draws that picture and
    // only the chips that look different: the one picked, the hovered one, the keyboard's.
    const qreal dpr = devicePixelRatioF();
    if (restKey_ != std::make_tuple(size(), dpr, t) || rest_.isNull()) {
        // The pixmap is sized in device pixels and told its ratio, so the drawing below can use
        // the widget's logical coordinates.
        rest_ = QPixmap(size() * dpr);
        rest_.setDevicePixelRatio(dpr);
        rest_.fill(Qt::transparent);
        // The frame at rest is the same for every chip but its width: one drawn frame, cut in
        // three, is stretched to each chip rather than a rounded path filled per chip.
        constexpr int cap = 6;
        // 13 px wide: two caps of 6 px that contain the rounded corners of radius 4, and 1 px
        // between them to be stretched.
        QPixmap frame(QSize(2 * cap + 1, chipHeight_) * dpr);
        frame.setDevicePixelRatio(dpr);
        frame.fill(Qt::transparent);
        {
            // The enclosing block ends this painter before the frame is used as a source.
            QPainter fp(&frame);
            fp.setRenderHint(QPainter::Antialiasing);
            fp.setPen(QPen(t.lineStrong, 1));
            fp.setBrush(t.paper);
            fp.drawRoundedRect(QRectF(0.5, 0.5, 2 * cap + 1 - 1.0, chipHeight_ - 1.0), 4, 4);
        }
        QPainter cache(&rest_);
        cache.setFont(font_);
        cache.setPen(t.meta);
        const double h = chipHeight_ * dpr;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            const QRect& r = rects_[i];
            // Targets are in logical pixels and sources in the frame's device pixels, hence dpr on
            // the sources only. For a 60 px chip at x 0, the three pieces cover 0 to 6, 6 to 54
            // and 54 to 60.
            cache.drawPixmap(QRectF(r.left(), r.top(), cap, r.height()), frame, QRectF(0, 0, cap * dpr, h));
            cache.drawPixmap(QRectF(r.left() + cap, r.top(), r.width() - 2 * cap, r.height()), frame,
                             QRectF(cap * dpr, 0, 1 * dpr, h));
            // QRect::right() is left + width - 1, so the 1 is added back to reach the true edge.
            cache.drawPixmap(QRectF(r.right() + 1 - cap, r.top(), cap, r.height()), frame,
                             QRectF((cap + 1) * dpr, 0, cap * dpr, h));
            const QSizeF size = texts_[i].size();
            cache.drawStaticText(
                QPointF(r.left() + (r.width() - size.width()) / 2, r.top() + (r.height() - size.height()) / 2), texts_[i]);
        }
        restKey_ = std::make_tuple(size(), dpr, t);
    }
    QPainter p(this);
    // Copies just the exposed part; the source rectangle is again in device pixels.
    p.drawPixmap(exposed, rest_, QRectF(QPointF(exposed.topLeft()) * dpr, QSizeF(exposed.size()) * dpr));
    p.setRenderHint(QPainter::Antialiasing);
    // The keyboard's chip is marked only while the widget has focus, though the current row itself
    // is kept.
    const int current = hasFocus() ? currentRow() : -1;
    const int hovered = PaintedRowList::hovered().row;
    // The same chip may come up more than once. Each pass works out all three flags from the
    // index, so it looks the same whichever role brought it in.
    for (int i : {indexOf(selected_), hovered, current}) {
        if (i < 0 || i >= static_cast<int>(rects_.size()) || !rects_[static_cast<std::size_t>(i)].intersects(exposed))
            continue;
        paintChip(p, i, chips_[static_cast<std::size_t>(i)].id == selected_, i == hovered, i == current, t);
    }
}

void HabitChartSwitcher::repaintChip(int index) {
    // The keyboard outline reaches half a pixel beyond the chip (0.5 - 0.25 - 0.75 = -0.5), so the
    // area to repaint is a little larger than the chip.
    if (index >= 0 && index < static_cast<int>(rects_.size())) update(rects_[static_cast<std::size_t>(index)].adjusted(-2, -2, 2, 2));
}

void HabitChartSwitcher::hoverChanged(PaintedHit before, PaintedHit now) {
    repaintChip(before.row);
    repaintChip(now.row);
    // Leaving the widget keeps its cursor, as it always did.
    if (now.valid()) setCursor(Qt::PointingHandCursor);
    else if (before.valid() && underMouse()) unsetCursor();
}

void HabitChartSwitcher::mousePressEvent(QMouseEvent* event) {
    // A press between chips or with another button leaves -1 here, and the release then picks
    // nothing.
    pressed_ = event->button() == Qt::LeftButton ? rowAt(event->position().toPoint()) : -1;
    if (pressed_ >= 0) {
        // Repaints the chip that loses the current row while currentRow() still names it.
        repaintChip(currentRow());
        keepCurrentRow(pressed_);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void HabitChartSwitcher::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = pressed_;
    pressed_ = -1;
    // A pick needs the release on the chip that was pressed; dragging off it cancels.
    if (pressed >= 0 && rowAt(event->position().toPoint()) == pressed) {
        event->accept();
        // Copied because onPicked_ may lead to setChips, which replaces the strings that chips_
        // holds.
        const std::string id = chips_[static_cast<std::size_t>(pressed)].id;
        onPicked_(id);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Arrows, Home and End only move the current row; Enter and Space pick it. With no current row
// (-1), both arrow directions come out at chip 0, since max(0, -2) and min(n - 1, 0) are both 0.
void HabitChartSwitcher::keyPressEvent(QKeyEvent* event) {
    const int n = paintedRowCount();
    if (n == 0) return QWidget::keyPressEvent(event);
    const int current = currentRow();
    int next = current;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: next = std::max(0, current - 1); break;
    case Qt::Key_Right:
    case Qt::Key_Down: next = std::min(n - 1, current + 1); break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = n - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (current >= 0) {
            const std::string id = chips_[static_cast<std::size_t>(current)].id;
            onPicked_(id);
        }
        event->accept();
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    setCurrentRow(next);
    event->accept();
}

void HabitChartSwitcher::focusInEvent(QFocusEvent* event) {
    // The first focus lands on the selected chip, or on the first one when the selected id has no
    // chip; later focus returns to the row kept from before.
    if (currentRow() < 0) keepCurrentRow(std::max(0, indexOf(selected_)));
    repaintChip(currentRow());
    notifyPaintedRowFocus(this, currentRow());
    QWidget::focusInEvent(event);
}

void HabitChartSwitcher::focusOutEvent(QFocusEvent* event) {
    // The current row stays set, but its outline is drawn only with focus, so the chip has to be
    // repainted without it.
    repaintChip(currentRow());
    QWidget::focusOutEvent(event);
}

} // namespace zp
