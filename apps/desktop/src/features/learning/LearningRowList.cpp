/*
 * Paints rows of a title, extra text lines, an optional note and buttons in one widget, and
 * handles mouse, keyboard and tooltips for them without child widgets. setRows() stores the data
 * and place() turns it into row tops; painting and hit testing both work from those tops and the
 * same rectangle methods, so what is drawn and what reacts agree. Buttons stand beside the text or
 * wrap under it, by a fixed choice or by a width limit. A change of rows, width, mode or font must
 * go through place() before the tops are used again. Mouse and keyboard meet in press() and
 * activate(), which run the callbacks of the row data.
 */
#include "apps/desktop/src/features/learning/LearningRowList.h"

#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/features/learning/LearningTextButton.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <limits>

namespace zp {

namespace {
constexpr int kRowGap = 12;
constexpr int kButtonGap = 8;
constexpr int kTitleGap = 22; // between a title and the buttons beside it
constexpr int kUnderGap = 2;  // between a title and the buttons under it
} // namespace

// Height depends on width because buttons under a title can wrap, so the policy makes layouts ask
// heightForWidth(). A theme or language change can alter the font metrics, which is why the rows
// are placed again and not just repainted.
LearningRowList::LearningRowList(bool buttonsBeside, double titleSize, QFont::Weight titleWeight, QWidget* parent)
    : PaintedRowList(parent), beside_(buttonsBeside), titleSize_(titleSize), titleWeight_(titleWeight) {
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    onThemeOrLanguageChange(this, [this] {
        place();
        updateGeometry();
        update();
    });
}

// From this call on the width decides the mode, here and at each resize. With a limit of 400, a
// list 399 px wide puts its buttons under the titles and one 400 px wide puts them beside.
void LearningRowList::setButtonsBesideFrom(int width) {
    besideFrom_ = width;
    beside_ = this->width() >= width;
    place();
    updateGeometry();
    update();
}

// The mode is settled before place(), since row heights depend on it. The layout is told only when
// the total height has changed; the -1 for a list never placed differs from any real height, so
// the first resize does tell it.
void LearningRowList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (besideFrom_ >= 0) beside_ = width() >= besideFrom_;
    // Under their titles the buttons may take another line at a narrower width.
    const int before = tops_.empty() ? -1 : tops_.back();
    place();
    if (tops_.back() != before) updateGeometry();
    update();
}

// Fills tops_ with one entry more than there are rows: the top of each row, then the total height
// without a trailing gap. Rows 20 and 30 px high give 0, 32 and 62. The extra entry means
// tops_.back() can be read after this even for an empty list.
void LearningRowList::place() {
    tops_.assign(rows_.size() + 1, 0);
    int y = 0;
    for (int r = 0; r < rowCount(); ++r) {
        tops_[std::size_t(r)] = y;
        y += rowHeight(r) + kRowGap;
    }
    tops_.back() = rows_.empty() ? 0 : y - kRowGap;
}

// Replaces the data and repairs the state that pointed into the old rows. The pending press is
// forgotten, so a release can't trigger a row that took the old one's place.
void LearningRowList::setRows(std::vector<Row> rows) {
    rows_ = std::move(rows);
    pressed_ = {};
    forgetHover();
    // The row is clamped before it is used as an index below. With no rows left it becomes -1,
    // meaning no current row; a button index past the new row's buttons falls back to -1, the row
    // itself.
    if (currentRow() >= rowCount()) keepCurrentRow(rowCount() - 1);
    if (currentRow() >= 0 && currentButton_ >= int(rows_[std::size_t(currentRow())].buttons.size())) currentButton_ = -1;
    place();
    setCursor(Qt::ArrowCursor);
    describe();
    updateGeometry();
    update();
}

QFont LearningRowList::titleFont() const { return shellFont(this, ShellFace::ui, titleSize_, titleWeight_); }

// Measured with the active style and used as the common line height for buttons, whatever their
// own state.
int LearningRowList::buttonHeight() const {
    const LearningTextButtonStyle s = learningTextButtonStyle(this, true);
    return QFontMetrics(s.font).height() + s.padding.top() + s.padding.bottom();
}

// Adds up the title and the lines, with a gap only between texts that are there. A title of 17 px
// and two lines of 15 px give 17 + 2 + 15 + 2 + 15 = 51; without the title the same lines give 32.
int LearningRowList::textHeight(int row) const {
    const Row& r = rows_[std::size_t(row)];
    int h = r.title.isEmpty() ? 0 : QFontMetrics(titleFont()).height();
    for (const Line& line : r.lines) {
        if (h > 0) h += kUnderGap;
        h += QFontMetrics(shellFont(this, line.face, line.size, line.weight)).height();
    }
    return h;
}

// Mode and width are parameters, not read from the widget, so that heightForWidth() can ask about
// a width the list doesn't have yet. Under the text, the last box lies on the lowest button line,
// so its top plus one button height gives the height of the whole block.
int LearningRowList::heightOf(int row, bool beside, int width) const {
    const int text = textHeight(row);
    if (rows_[std::size_t(row)].buttons.empty()) return text;
    if (beside) return std::max(text, buttonHeight());
    const std::vector<QRect> boxes = buttonsUnder(row, width);
    return text + kUnderGap + (boxes.empty() ? 0 : boxes.back().top() + buttonHeight());
}

// Lays the buttons out in right-aligned lines, with coordinates relative to the top of the button
// block. At width 200, buttons of 90, 80 and 60 px put two on the first line, as 90 + 8 + 80 = 178
// fits and 246 doesn't; the third goes to the next line.
std::vector<QRect> LearningRowList::buttonsUnder(int row, int width) const {
    const Row& r = rows_[std::size_t(row)];
    std::vector<QSize> sizes;
    for (const Button& b : r.buttons) {
        const LearningTextButtonStyle s = learningTextButtonStyle(this, b.active);
        const QFontMetrics fm(s.font);
        sizes.push_back(QSize(fm.horizontalAdvance(b.label), fm.height()).grownBy(s.padding));
    }
    std::vector<QRect> out(sizes.size());
    // Before the list has a width (a minimum size asked at 0) the buttons count as one line.
    const int room = width > 0 ? width : std::numeric_limits<int>::max() / 4;
    const int height = buttonHeight();
    int top = 0;
    for (std::size_t first = 0; first < sizes.size();) {
        // As many as fit the width on this line, at least one.
        std::size_t last = first;
        int used = sizes[first].width();
        while (last + 1 < sizes.size() && used + kButtonGap + sizes[last + 1].width() <= room)
            used += kButtonGap + sizes[++last].width();
        // Placed from the right edge leftwards, which keeps the given order on screen: in the
        // example above, the 80 px button starts at x 120 and the 90 px one at x 22. For width 0
        // the x values turn negative, which does no harm to heightOf(), as it reads just the tops.
        int right = width;
        for (std::size_t i = last + 1; i-- > first;) {
            out[i] = QRect(right - sizes[i].width(), top, sizes[i].width(), sizes[i].height());
            right -= sizes[i].width() + kButtonGap;
        }
        top += height + kUnderGap;
        first = last + 1;
    }
    return out;
}

// For the present width and mode the total from place() is reused; other widths are measured row
// by row without touching the stored tops, so a layout may probe freely.
int LearningRowList::heightForWidth(int width) const {
    if (rows_.empty()) return 0;
    const bool beside = besideFrom_ >= 0 ? width >= besideFrom_ : beside_;
    if (beside == beside_ && width == this->width() && !tops_.empty()) return tops_.back();
    int h = 0;
    for (int r = 0; r < rowCount(); ++r) h += heightOf(r, beside, width) + (r > 0 ? kRowGap : 0);
    return h;
}

QSize LearningRowList::sizeHint() const { return {200, heightForWidth(200)}; }

// Width 0 lets a layout shrink the list as far as it likes; the titles are then elided.
QSize LearningRowList::minimumSizeHint() const { return {0, heightForWidth(0)}; }

// Gives the button's place in widget coordinates, or an empty rectangle for an index the row
// doesn't have.
QRect LearningRowList::buttonRect(int row, int button) const {
    const Row& r = rows_[std::size_t(row)];
    const int text = textHeight(row);
    const int h = rowHeight(row);
    const bool lines = !r.lines.empty();
    if (!beside_) {
        const std::vector<QRect> boxes = buttonsUnder(row, width());
        if (button < 0 || button >= int(boxes.size())) return {};
        return boxes[std::size_t(button)].translated(0, rowTop(row) + text + kUnderGap);
    }
    // The walk starts at the last button because widths vary and the right edge is the fixed
    // point. In a list 300 px wide, buttons of 60 and 70 px start at x 162 and x 230, with 8 px
    // between them.
    int right = width();
    for (int i = int(r.buttons.size()) - 1; i >= 0; --i) {
        const Button& b = r.buttons[std::size_t(i)];
        const LearningTextButtonStyle s = learningTextButtonStyle(this, b.active);
        const QFontMetrics fm(s.font);
        const QSize size = QSize(fm.horizontalAdvance(b.label), fm.height()).grownBy(s.padding);
        // Beside several lines the buttons keep to the top, beside one they centre on it.
        const int top = beside_ ? rowTop(row) + (lines ? 0 : (h - size.height()) / 2) : rowTop(row) + text + kUnderGap;
        const QRect rect(right - size.width(), top, size.width(), size.height());
        if (i == button) return rect;
        right = rect.left() - kButtonGap;
    }
    return {};
}

QFont LearningRowList::noteFont() const { return shellFont(this, ShellFace::ui, 12); }

// The note sits left of the first button, or at the right edge without buttons. In the mode with
// buttons underneath there is no note, and paintEvent() skips it by the same test.
QRect LearningRowList::noteRect(int row) const {
    const Row& r = rows_[std::size_t(row)];
    if (!beside_ || r.note.isEmpty()) return {};
    const QFontMetrics fm(noteFont());
    const int right = r.buttons.empty() ? width() : buttonRect(row, 0).left() - kTitleGap;
    const int w = fm.horizontalAdvance(r.note);
    return {right - w, rowTop(row) + (rowHeight(row) - fm.height()) / 2, w, fm.height()};
}

// The width given here also limits the extra lines, which paintEvent() elides to it. With the
// first button at x 162, a lone title gets 162 - 22 = 140 px, while a title with lines below gets
// all 162. A note takes the place of the button as the limit, and at least 1 px remains.
QRect LearningRowList::titleRect(int row) const {
    const int title = QFontMetrics(titleFont()).height();
    const Row& r = rows_[std::size_t(row)];
    if (!beside_) return {0, rowTop(row), width(), title};
    // Texts of several lines run up to the buttons; a single line keeps its distance from them.
    const int gap = r.lines.empty() ? kTitleGap : 0;
    int right = r.buttons.empty() ? width() : buttonRect(row, 0).left() - gap;
    if (!r.note.isEmpty()) right = noteRect(row).left() - kTitleGap;
    const int top = r.lines.empty() ? rowTop(row) + (rowHeight(row) - title) / 2 : rowTop(row);
    return {0, top, std::max(1, right), title};
}

// Searches for the first top below the point and steps back one row; the total at the end of tops_
// is left out of the search. With tops 0 and 32 and a first row 20 px high, y 40 is row 1, while y
// 25 falls in the gap and gives -1.
int LearningRowList::rowAt(QPoint pos) const {
    if (rows_.empty() || pos.y() < 0) return -1;
    const auto it = std::upper_bound(tops_.begin(), tops_.end() - 1, pos.y());
    const int row = int(it - tops_.begin()) - 1;
    if (row < 0 || row >= rowCount() || pos.y() >= rowTop(row) + rowHeight(row)) return -1;
    return row;
}

// Disabled buttons count as well, so a click on one doesn't fall through to the row behind it.
int LearningRowList::partAt(int row, QPoint pos) const {
    // A button is its index + 1; 0 is the row itself.
    for (int b = 0; b < int(rows_[std::size_t(row)].buttons.size()); ++b)
        if (buttonRect(row, b).contains(pos)) return b + 1;
    return 0;
}

// Shifts the base class's part numbers to button indexes: part 0 becomes -1, the row itself, and
// part 2 becomes button 1.
LearningRowList::Hit LearningRowList::hitAt(const QPoint& pos) const {
    const PaintedHit hit = PaintedRowList::hitAt(pos);
    return hit.valid() ? Hit{hit.row, hit.part - 1} : Hit{};
}

// A row without a title is named by its first line, so it still has a name where it has any text.
QString LearningRowList::paintedRowName(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    const Row& r = rows_[std::size_t(row)];
    if (!r.title.isEmpty() || r.lines.empty()) return r.title;
    return r.lines.front().text;
}

QRect LearningRowList::paintedRowRect(int row) const {
    if (row < 0 || row >= rowCount() || std::size_t(row) + 1 >= tops_.size()) return {};
    return {0, rowTop(row), width(), rowHeight(row)};
}

// The first match in row order wins. The result's button tells what matched: 0 and up is a button,
// -1 the row or its title, and -2 - l the line l, so the third line gives -4. Callers undo this
// with -2 - button, which turns -4 back into 2.
LearningRowList::Hit LearningRowList::find(const QString& key) const {
    for (int r = 0; r < rowCount(); ++r) {
        const Row& row = rows_[std::size_t(r)];
        if (row.key == key || (!row.title.isEmpty() && row.titleKey == key)) return {r, -1};
        for (int l = 0; l < int(row.lines.size()); ++l)
            if (row.lines[std::size_t(l)].key == key) return {r, -2 - l};
        for (int b = 0; b < int(row.buttons.size()); ++b)
            if (row.buttons[std::size_t(b)].key == key) return {r, b};
    }
    return {};
}

// An empty key is turned away first, since it would match a row or button that was given no key.
bool LearningRowList::hasKey(const QString& key) const { return !key.isEmpty() && find(key).row >= 0; }

// A key of a title or a line yields the rectangle of its whole row; just buttons have one of their
// own.
QRect LearningRowList::rectOf(const QString& key) const {
    const Hit hit = find(key);
    if (hit.row < 0) return {};
    if (hit.button >= 0) return buttonRect(hit.row, hit.button);
    return {0, rowTop(hit.row), width(), rowHeight(hit.row)};
}

QString LearningRowList::textOf(const QString& key) const {
    const Hit hit = find(key);
    if (hit.row < 0) return {};
    const Row& row = rows_[std::size_t(hit.row)];
    if (hit.button <= -2) return row.lines[std::size_t(-2 - hit.button)].text;
    return hit.button >= 0 ? row.buttons[std::size_t(hit.button)].label : row.title;
}

// Follows the texts that event() shows on hover, so buttons have none here either.
QString LearningRowList::toolTipOf(const QString& key) const {
    const Hit hit = find(key);
    if (hit.row < 0 || hit.button >= 0) return {};
    const Row& row = rows_[std::size_t(hit.row)];
    if (hit.button <= -2) return row.lines[std::size_t(-2 - hit.button)].text;
    return row.toolTip.isEmpty() ? row.title : row.toolTip;
}

// Rows, titles and lines count as enabled once found; an unknown key counts as disabled.
bool LearningRowList::isEnabled(const QString& key) const {
    const Hit hit = find(key);
    if (hit.row < 0) return false;
    return hit.button < 0 || rows_[std::size_t(hit.row)].buttons[std::size_t(hit.button)].enabled;
}

void LearningRowList::paintEvent(QPaintEvent* event) {
    if (rows_.empty()) return;
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = event->rect();
    // A binary search finds the row at the top of the dirty area, so a long list repaints just the
    // rows in view. The lower bound of 0 covers an area that starts above the first row.
    const int first = std::max(0, int(std::upper_bound(tops_.begin(), tops_.end() - 1, area.top()) - tops_.begin()) - 1);
    const QFont title = titleFont();
    for (int r = first; r < rowCount() && rowTop(r) <= area.bottom(); ++r) {
        const Row& row = rows_[std::size_t(r)];
        const QRect tr = titleRect(r);
        p.setFont(title);
        p.setPen(t.ink);
        p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(title).elidedText(row.title, Qt::ElideRight, tr.width()));
        // QRect::bottom() is the last pixel inside the rectangle, hence the + 1. event() steps
        // through the lines with the same sums, so the two must change together.
        int y = row.title.isEmpty() ? tr.top() : tr.bottom() + 1 + kUnderGap;
        for (const Line& line : row.lines) {
            const QFont font = shellFont(this, line.face, line.size, line.weight);
            const QFontMetrics fm(font);
            const QRect lr(0, y, tr.width(), fm.height());
            p.setFont(font);
            p.setPen(t.*line.colour);
            p.drawText(lr, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       fm.elidedText(line.text, Qt::ElideRight, lr.width()));
            y += fm.height() + kUnderGap;
        }
        // Focus on the row itself shows as an underline as wide as the title text, and only where
        // activating the row does something; focus on a button shows as an outline around its box.
        if (hasFocus() && r == currentRow() && currentButton_ < 0 && row.activate)
            p.fillRect(QRect(tr.left(), tr.bottom() + 1, std::min(tr.width(), QFontMetrics(title).horizontalAdvance(row.title)), 1),
                       t.ink);
        if (!row.note.isEmpty() && beside_) {
            p.setFont(noteFont());
            p.setPen(row.noteMuted ? t.faint : t.meta);
            p.drawText(noteRect(r), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, row.note);
        }
        for (int b = 0; b < int(row.buttons.size()); ++b) {
            const Button& button = row.buttons[std::size_t(b)];
            const LearningTextButtonStyle s = learningTextButtonStyle(this, button.active);
            const QRect br = buttonRect(r, b);
            QPainterPath box;
            box.addRoundedRect(QRectF(br), s.radius, s.radius);
            if (s.background.alpha() > 0) p.fillPath(box, s.background);
            if (hasFocus() && r == currentRow() && b == currentButton_) p.strokePath(box, QPen(t.ink, 1.5));
            p.setFont(s.font);
            p.setPen(button.enabled ? s.text : s.disabledText);
            p.drawText(br.marginsRemoved(s.padding), Qt::AlignCenter | Qt::TextSingleLine, button.label);
        }
    }
}

// The tooltip is worked out here because the texts are painted and have no widgets to carry one.
// Over a button, or outside the rows, a tooltip still open is hidden.
bool LearningRowList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitAt(help->pos());
        if (hit.row >= 0 && hit.button < 0) {
            // The line under the pointer shows its full text; the title (or the rest) the row's.
            const Row& row = rows_[std::size_t(hit.row)];
            const QRect tr = titleRect(hit.row);
            QString tip = row.toolTip.isEmpty() ? row.title : row.toolTip;
            int y = row.title.isEmpty() ? tr.top() : tr.bottom() + 1 + kUnderGap;
            for (const Line& line : row.lines) {
                const int h = QFontMetrics(shellFont(this, line.face, line.size, line.weight)).height();
                // Between two lines neither range matches, so the tip of the row stays.
                if (help->pos().y() >= y && help->pos().y() < y + h) tip = line.text;
                y += h + kUnderGap;
            }
            QToolTip::showText(help->globalPos(), tip, this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void LearningRowList::hoverChanged(PaintedHit, PaintedHit now) {
    // Nothing washes on hover here: only the cursor tells what a press would do.
    const Hit hit = now.valid() ? Hit{now.row, now.part - 1} : Hit{};
    const bool onButton = hit.row >= 0 && (hit.button >= 0 ? rows_[std::size_t(hit.row)].buttons[std::size_t(hit.button)].enabled
                                                           : bool(rows_[std::size_t(hit.row)].activate));
    setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// A press also moves the keyboard position, so the arrow keys go on from the place clicked.
// Another mouse button clears the pending press.
void LearningRowList::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : Hit{};
    if (pressed_.row >= 0) setCurrent(pressed_.row, pressed_.button);
    QWidget::mousePressEvent(event);
}

// Acts only if the release lands on the same row and part as the press, so dragging away cancels
// it. The pending press is cleared before the callback, which may bring in new rows. The list
// itself must outlive the callback, because the base handler still runs on it afterwards.
void LearningRowList::mouseReleaseEvent(QMouseEvent* event) {
    const Hit hit = hitAt(event->position().toPoint());
    const Hit pressed = pressed_;
    pressed_ = {};
    if (event->button() == Qt::LeftButton && hit.row >= 0 && hit.row == pressed.row && hit.button == pressed.button) {
        if (hit.button >= 0) press(hit.row, hit.button);
        else activate(hit.row);
    }
    QWidget::mouseReleaseEvent(event);
}

void LearningRowList::press(int row, int button) {
    const Button& b = rows_[std::size_t(row)].buttons[std::size_t(button)];
    if (!b.enabled || !b.press) return;
    // The press may replace the rows (and this list's data) before it returns.
    const std::function<void()> step = b.press;
    step();
}

void LearningRowList::activate(int row) {
    // Copied for the same reason as in press(): the callback may replace the row that holds it.
    const std::function<void()> step = rows_[std::size_t(row)].activate;
    if (step) step();
}

// Button -1 puts the position on the row itself. The description is renewed on a move between
// buttons too, while the focus notice goes out just for a change of row on a focused list.
void LearningRowList::setCurrent(int row, int button) {
    const bool moved = row != currentRow();
    keepCurrentRow(row);
    currentButton_ = button;
    describe();
    update();
    if (moved && hasFocus()) notifyPaintedRowFocus(this, row);
}

// Puts the current position into words for assistive technology, as the title and the button label
// joined by a dot, since painted buttons are not widgets it could find.
void LearningRowList::describe() {
    const int current = currentRow();
    if (current < 0 || current >= rowCount()) {
        setAccessibleDescription(QString());
        return;
    }
    const Row& row = rows_[std::size_t(current)];
    QString text = row.title;
    if (currentButton_ >= 0) text += QStringLiteral(" · ") + row.buttons[std::size_t(currentButton_)].label;
    setAccessibleDescription(text);
}

// Handles the keys for moving and pressing; others go to the base class. With no current row yet,
// the position is -1 and the clamp makes Left and Right work on the first row.
void LearningRowList::keyPressEvent(QKeyEvent* event) {
    if (rows_.empty()) return QWidget::keyPressEvent(event);
    const int current = currentRow();
    const int row = std::clamp(current, 0, rowCount() - 1);
    const int buttons = int(rows_[std::size_t(row)].buttons.size());
    const auto firstButton = [this](int r) { return rows_[std::size_t(r)].buttons.empty() ? -1 : 0; };
    switch (event->key()) {
    case Qt::Key_Home:
        setCurrent(0, firstButton(0));
        return;
    case Qt::Key_End:
        setCurrent(rowCount() - 1, firstButton(rowCount() - 1));
        return;
    case Qt::Key_Up:
        setCurrent(std::max(0, current - 1), firstButton(std::max(0, current - 1)));
        return;
    case Qt::Key_Down: {
        const int next = current < 0 ? 0 : std::min(rowCount() - 1, current + 1);
        setCurrent(next, firstButton(next));
        return;
    }
    case Qt::Key_Left:
        // From -1, Left and Right both land on button 0, and at either end the position stays put
        // without wrapping round.
        if (buttons > 0) setCurrent(row, std::max(0, currentButton_ - 1));
        return;
    case Qt::Key_Right:
        if (buttons > 0) setCurrent(row, std::min(buttons - 1, currentButton_ + 1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key repeats its event; ignoring the repeats makes one press run the callback
        // once.
        if (event->isAutoRepeat() || current < 0) return;
        if (currentButton_ >= 0 && currentButton_ < buttons) press(current, currentButton_);
        else activate(current);
        return;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

// The first focus picks the first row and its first button, and setCurrent() sends the notice as
// the row changes. On a later return the row stays the same, so the notice has to be sent here.
void LearningRowList::focusInEvent(QFocusEvent* event) {
    if (currentRow() < 0 && !rows_.empty()) setCurrent(0, rows_.front().buttons.empty() ? -1 : 0);
    else notifyPaintedRowFocus(this, currentRow());
    update();
    QWidget::focusInEvent(event);
}

// Repainted because the focus underline and outline are drawn only while the list has focus.
void LearningRowList::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

} // namespace zp
