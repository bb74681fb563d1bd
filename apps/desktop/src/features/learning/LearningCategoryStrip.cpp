/*
 * Paints a vertical list of tabs in a single widget and turns clicks and keys into the chosen
 * signal. setTabs replaces the whole list; geometry is then computed from the tab index on demand,
 * so painting, hit testing and key lookup agree. The base class keeps the current row and the
 * hover, and this class tells it which part of a row is the button. The current row is the
 * keyboard position and is separate from a tab's selected flag: choosing emits a signal, and the
 * strip changes its selection only when setTabs is called again.
 */
#include "apps/desktop/src/features/learning/LearningCategoryStrip.h"

#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/features/learning/LearningTextButton.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zp {

namespace {
constexpr int kTabGap = 2;
constexpr int kBarWidth = 3;
} // namespace

LearningCategoryStrip::LearningCategoryStrip(QWidget* parent) : PaintedRowList(parent) {
    setObjectName(QStringLiteral("learning-category-tabs"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Font and padding come from the style, so a change can alter the height as well as the
    // colours; the layout must ask for the size again.
    onThemeOrLanguageChange(this, [this] {
        updateGeometry();
        update();
    });
}

void LearningCategoryStrip::setTabs(std::vector<Tab> tabs) {
    tabs_ = std::move(tabs);
    // Row numbers now mean other tabs. A press begun on the old list must not end as a choice in
    // the new one.
    pressed_ = -1;
    forgetHover();
    // Keeps the keyboard position inside the list: row 5 moves to 2 when three tabs remain, and to
    // -1 when none do.
    if (currentRow() >= tabCount()) keepCurrentRow(tabCount() - 1);
    setCursor(Qt::ArrowCursor);
    updateGeometry();
    update();
}

int LearningCategoryStrip::rowHeight() const {
    // Measured in the selected style for every row, so rows do not shift when the selection moves.
    const LearningTextButtonStyle s = learningTextButtonStyle(this, true);
    return QFontMetrics(s.font).height() + s.padding.top() + s.padding.bottom();
}

QSize LearningCategoryStrip::sizeHint() const {
    const int n = tabCount();
    // Gaps lie between rows only: three rows of 30 need 3 * 30 + 2 * 2 = 94.
    return {156, n == 0 ? 0 : n * rowHeight() + (n - 1) * kTabGap};
}

// The width may shrink to nothing, but the height may not, since the strip does not scroll by
// itself.
QSize LearningCategoryStrip::minimumSizeHint() const { return {0, sizeHint().height()}; }

QRect LearningCategoryStrip::rowRect(int tab) const {
    if (tab < 0 || tab >= tabCount()) return {};
    // With a row height of 30, tab 2 starts at 2 * (30 + 2) = 64.
    return {0, tab * (rowHeight() + kTabGap), width(), rowHeight()};
}

// The clickable box starts right of the bar and is as wide as its label plus padding, cut off at
// the row's end. An index outside the list gives a null rectangle.
QRect LearningCategoryStrip::buttonRect(int tab) const {
    const QRect row = rowRect(tab);
    if (row.isNull()) return {};
    const LearningTextButtonStyle s = learningTextButtonStyle(this, tabs_[std::size_t(tab)].selected);
    const int w = QFontMetrics(s.font).horizontalAdvance(tabs_[std::size_t(tab)].label) + s.padding.left() +
                  s.padding.right();
    return {kBarWidth, row.top(), std::min(w, row.width() - kBarWidth), row.height()};
}

int LearningCategoryStrip::find(const QString& key) const {
    // An empty key would otherwise match a tab whose key or indicator key was left empty.
    if (key.isEmpty()) return -1;
    for (int i = 0; i < tabCount(); ++i)
        if (tabs_[std::size_t(i)].key == key || tabs_[std::size_t(i)].indicatorKey == key) return i;
    return -1;
}

QRect LearningCategoryStrip::rectOf(const QString& key) const {
    const int i = find(key);
    if (i < 0) return {};
    // The bar's place is returned even for a tab that is not selected, although paintEvent draws
    // the bar only for selected ones.
    if (tabs_[std::size_t(i)].indicatorKey == key) return {0, rowRect(i).top(), kBarWidth, rowHeight()};
    return buttonRect(i);
}

QString LearningCategoryStrip::textOf(const QString& key) const {
    const int i = find(key);
    return i < 0 ? QString() : tabs_[std::size_t(i)].label;
}

bool LearningCategoryStrip::isSelected(const QString& key) const {
    const int i = find(key);
    return i >= 0 && tabs_[std::size_t(i)].selected;
}

QString LearningCategoryStrip::paintedRowName(int row) const {
    return row >= 0 && row < tabCount() ? tabs_[std::size_t(row)].label : QString();
}

// Part 1 is the button and part 0 the rest of the row; tabAt and hoverChanged depend on this
// numbering.
int LearningCategoryStrip::partAt(int row, QPoint pos) const { return buttonRect(row).contains(pos) ? 1 : 0; }

int LearningCategoryStrip::tabAt(QPoint pos) const {
    const PaintedHit hit = hitAt(pos);
    return hit.valid() && hit.part == 1 ? hit.row : -1;
}

void LearningCategoryStrip::paintEvent(QPaintEvent* event) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int step = rowHeight() + kTabGap;
    // Starts at the first row the exposed area can touch: with a step of 32 and a top of 70 that
    // is row 2, which begins at 64.
    const int first = std::max(0, event->rect().top() / step);
    for (int i = first; i < tabCount() && i * step <= event->rect().bottom(); ++i) {
        const Tab& tab = tabs_[std::size_t(i)];
        if (tab.selected) p.fillRect(QRect(0, rowRect(i).top(), kBarWidth, rowHeight()), t.ink);
        const LearningTextButtonStyle s = learningTextButtonStyle(this, tab.selected);
        const QRect r = buttonRect(i);
        QPainterPath box;
        box.addRoundedRect(QRectF(r), s.radius, s.radius);
        if (s.background.alpha() > 0) p.fillPath(box, s.background);
        if (hasFocus() && i == currentRow()) p.strokePath(box, QPen(t.ink, 1.5));
        p.setFont(s.font);
        p.setPen(s.text);
        p.drawText(r.marginsRemoved(s.padding), int(s.alignment) | Qt::TextSingleLine, tab.label);
    }
}

// Tabs draw nothing on hover: only the cursor tells what a press would do.
void LearningCategoryStrip::hoverChanged(PaintedHit, PaintedHit now) {
    setCursor(now.valid() && now.part == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LearningCategoryStrip::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? tabAt(event->position().toPoint()) : -1;
    if (pressed_ >= 0) setCurrentRow(pressed_);
    QWidget::mousePressEvent(event);
}

void LearningCategoryStrip::mouseReleaseEvent(QMouseEvent* event) {
    const int hit = tabAt(event->position().toPoint());
    const int pressed = pressed_;
    // Cleared before the signal goes out, because a receiver may call setTabs and start a new
    // state.
    pressed_ = -1;
    // A choice needs press and release on the same button, so dragging off it cancels.
    if (event->button() == Qt::LeftButton && hit >= 0 && hit == pressed) Q_EMIT chosen(hit);
    QWidget::mouseReleaseEvent(event);
}

void LearningCategoryStrip::keyPressEvent(QKeyEvent* event) {
    if (tabs_.empty()) return QWidget::keyPressEvent(event);
    const int current = currentRow();
    switch (event->key()) {
    case Qt::Key_Home: setCurrentRow(0); return;
    case Qt::Key_End: setCurrentRow(tabCount() - 1); return;
    // Works without a current row too: from -1 the result is still 0.
    case Qt::Key_Up: setCurrentRow(std::max(0, current - 1)); return;
    case Qt::Key_Down: setCurrentRow(current < 0 ? 0 : std::min(tabCount() - 1, current + 1)); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Holding the key down chooses once. The repeats are still consumed and do not reach the
        // parent.
        if (!event->isAutoRepeat() && current >= 0) Q_EMIT chosen(current);
        return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void LearningCategoryStrip::focusInEvent(QFocusEvent* event) {
    if (currentRow() < 0 && !tabs_.empty()) {
        // The keyboard starts on the chosen tab.
        const auto it = std::find_if(tabs_.begin(), tabs_.end(), [](const Tab& t) { return t.selected; });
        setCurrentRow(it == tabs_.end() ? 0 : int(it - tabs_.begin()));
    } else {
        // The row was set earlier, so no row change will announce it; the focus has to be reported
        // explicitly.
        notifyPaintedRowFocus(this, currentRow());
    }
    update();
    QWidget::focusInEvent(event);
}

void LearningCategoryStrip::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

} // namespace zp
