/*
 * Paints a to-do list as rows inside one widget and lends a single line editor to the row whose
 * title is being edited. Texts and fonts are measured first, then relayout() turns row heights
 * into a list of top edges, from which painting, hit testing and the editor's place are worked
 * out. Clicks go out through the callbacks; the screen changes when the model signals and
 * relayout() runs again. Painting, layout and resizing also queue a check for reading more rows,
 * so scrolling brings in the next batch. measure() must precede relayout(), and tops_ must match
 * the model before geometry is asked for.
 */
#include "apps/desktop/src/features/todos/TodoPoolTable.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/todos/TodoPoolModel.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/TodoPoolControls.h"
#include "core_data/stores/SlotModel.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>

#include <algorithm>

namespace zp {

namespace {

constexpr int rowPadX = 10, rowPadY = 6, headPadY = 7, tick = 22, actionGap = 4, titleGap = 8;
// The box's one-pixel border and the one pixel of space inside it.
constexpr int inset = 2;

// Also given to the throwaway buttons that are measured, so that no border or padding of the
// platform style enters a cell's height.
const QString flatSheet = QStringLiteral("QPushButton { border: none; background: transparent; text-align: left;"
                                         " padding: 0; }");

// The bottom border exists at rest too, only transparent, so the text does not shift when focus
// colours it. Colours are written with their alpha, which a plain name() would drop.
QString editorSheet(const ThemeTokens& t) {
    return QStringLiteral("QLineEdit { background: transparent; border: none; border-bottom: 1px solid transparent;"
                          " color: %1; } QLineEdit:focus { border-bottom: 1px solid %2; }")
        .arg(t.ink.name(QColor::HexArgb), t.lineStrong.name(QColor::HexArgb));
}

// The button is never shown; it lives just long enough for the style to work out a size hint for
// this font and text.
int flatHeight(const QFont& font, const QString& text) {
    QPushButton button(text);
    button.setFlat(true);
    button.setFont(font);
    button.setStyleSheet(flatSheet);
    return button.sizeHint().height();
}

QFont cellFont() { return fontOf(sansFamilies(), 12); }
// The title and the done mark take the application's faces for their kinds of control, as the
// styled controls they stand for did.
QFont titleFont() { return QApplication::font("QLineEdit"); }
QFont markFont() { return QApplication::font("QPushButton"); }
QFont smallFont() { return fontOf(sansFamilies(), 11); }

QString key(const char* prefix, const std::string& id) { return QLatin1String(prefix) + QString::fromStdString(id); }

} // namespace

// Sizes of the row's parts, measured from the controls they stand for so rows keep the
// geometry the table had when each row was a widget.
struct TodoPoolTable::Metrics {
    int headHeight = 0;
    int fieldHeight = 0;
    int markWidth = 0, markHeight = 0;
    int cellHeight = 0, dueHeight = 0;
    int buttonHeight = 0, planWidth = 0, deleteWidth = 0;
    // Whether both buttons of an open row fit side by side in the action column; if not, they are
    // stacked and open rows grow taller.
    bool actionsInRow = true;
    // Full heights with padding. A row has one of these two, so its height depends on its done
    // state and not on its text.
    int openHeight = 0, doneHeight = 0;
};

// metrics_ holds zeros until measure() fills it, which is why measure() runs before relayout() at
// the end of the body.
TodoPoolTable::TodoPoolTable(TodoPoolModel& model, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), model_(model), callbacks_(std::move(callbacks)), metrics_(std::make_unique<Metrics>()),
      editor_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("todo-pool-table"));
    // Without tracking, moves would arrive only while a button is held, and the hover colours and
    // cursor would not follow the mouse.
    setMouseTracking(true);
    // The corners outside the rounded box are left unpainted, so the background behind them has to
    // be drawn.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    editor_->setFrame(false);
    editor_->setFont(titleFont());
    editor_->hide();
    // The filter sees the editor lose focus, which is what ends an edit when the user clicks or
    // tabs elsewhere.
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::returnPressed, this, [this] {
        commitEditor();
        // Ending the edit commits once more on the focus loss; the page ignores the repeat.
        editor_->clearFocus();
    });
    // These two signals share one signature, so their pointers fit one list; the other two need
    // connections of their own.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&model_, signal, this, [this] { relayout(); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { relayout(); });
    // A full layout rather than a repaint: changed data can turn a row done, which alters its
    // height, or change the busy flag that makes the editor read-only.
    connect(&model_, &QAbstractItemModel::dataChanged, this, [this] { relayout(); });
    measure();
    styleEditor();
    relayout();
}

// Defined here, where Metrics is a complete type, because deleting it needs the full definition.
TodoPoolTable::~TodoPoolTable() = default;

// Sizes come from temporary widgets and font metrics in the current language and style. Whoever
// calls this must call relayout() afterwards, since tops_ still holds sums of the old heights.
void TodoPoolTable::measure() {
    const AppLocalizations& l = L10nScope::of(this);
    Metrics& m = *metrics_;
    // A label's height follows the faces its text falls back to (Chinese runs taller).
    int headText = 0;
    for (const QString& text : {l.poolHeadDone(), l.poolHeadTitle(), l.poolHeadImportance(), l.poolHeadUrgency(),
                                l.poolHeadDue(), l.poolHeadAction()}) {
        QLabel label(text);
        label.setFont(smallFont());
        headText = std::max(headText, label.sizeHint().height());
    }
    // The extra pixel is the rule under the heading: text 14 high gives 14 + 2 * 7 + 1 = 29.
    m.headHeight = headText + 2 * headPadY + 1;
    {
        QLineEdit field;
        field.setFrame(false);
        field.setFont(titleFont());
        // The sheet's bottom border counts towards the height, so the field is measured with the
        // sheet the real editor wears.
        field.setStyleSheet(editorSheet(ThemeTokens::of(this)));
        m.fieldHeight = field.sizeHint().height();
    }
    {
        QPushButton mark(QStringLiteral("✅"));
        mark.setFlat(true);
        mark.setFont(markFont());
        mark.setStyleSheet(flatSheet);
        // Capped at its column, so a wide glyph cannot make the mark's cell reach into the title.
        m.markWidth = std::min(mark.sizeHint().width(), PoolColumns::done);
        m.markHeight = mark.sizeHint().height();
    }
    // One label stands for both the importance and the urgency cells; only its height is taken, as
    // the widths are fixed by the columns.
    m.cellHeight = flatHeight(cellFont(), l.poolImportant());
    m.dueHeight = flatHeight(poolMonoFont(), QStringLiteral("2025-01-01"));
    const QFontMetrics button(cellFont());
    // A font 15 high gives 21 and is raised to 22; one 18 high gives 24.
    m.buttonHeight = std::max(22, button.height() + 4 + 2);
    m.planWidth = button.horizontalAdvance(l.poolAddToPlan()) + 12 + 2;
    m.deleteWidth = button.horizontalAdvance(l.poolDelete()) + 12 + 2;
    m.actionsInRow = m.planWidth + actionGap + m.deleteWidth <= PoolColumns::action;
    const int common = std::max({m.fieldHeight, m.cellHeight, m.dueHeight, m.buttonHeight});
    // Stacked buttons 22 high need 2 * 22 + 4 = 48, which makes an open row at least 48 + 12 = 60
    // high; side by side they need just 22.
    const int openActions = m.actionsInRow ? m.buttonHeight : 2 * m.buttonHeight + actionGap;
    m.openHeight = std::max({common, tick, openActions}) + 2 * rowPadY;
    // Done rows have no tick box and a single button, so neither the tick size nor the stacked
    // height counts here.
    m.doneHeight = std::max(common, m.markHeight) + 2 * rowPadY;
}

int TodoPoolTable::rowHeight(const PoolRow& row) const {
    return row.done() ? metrics_->doneHeight : metrics_->openHeight;
}

// Rebuilds the top edges after the rows or the metrics changed. The order matters: the editor is
// placed from tops_, and setFixedHeight() can send a resize event that places it too, so the list
// must be complete by then.
void TodoPoolTable::relayout() {
    const int n = model_.rowCount();
    // One entry more than there are rows: the last holds the bottom of the final row, so a row's
    // height is the next entry minus its own. With no rows it is just the bottom of the heading.
    tops_.assign(std::size_t(n) + 1, 0);
    int y = inset + metrics_->headHeight;
    for (int r = 0; r < n; ++r) {
        tops_[std::size_t(r)] = y;
        y += rowHeight(model_.at(r));
    }
    tops_[std::size_t(n)] = y;
    const int height = y + inset;
    // Skipped when nothing changes, to spare the parent a new layout. The minimum is compared too,
    // because a widget may happen to have the right height without being fixed to it.
    if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
    placeEditor();
    update();
    scheduleFetch();
}

// The width leaves out the title column, which takes whatever space the fixed columns leave.
QSize TodoPoolTable::sizeHint() const { return {PoolColumns::done + PoolColumns::importance + PoolColumns::urgency +
                                                    PoolColumns::due + PoolColumns::action + 2 * rowPadX + 2,
                                                tops_.empty() ? 0 : tops_.back() + inset}; }

QRect TodoPoolTable::rowRectAt(int row) const {
    return QRect(inset, tops_[std::size_t(row)], width() - 2 * inset,
                 tops_[std::size_t(row) + 1] - tops_[std::size_t(row)]);
}

// The one source of cell geometry for painting, clicks, tooltips and the editor. The done column
// sits at the left, the other fixed columns are counted from the right edge, and the title gets
// the rest. An empty rectangle means the row has no such cell, and callers rely on that.
QRect TodoPoolTable::cellRectAt(int row, PoolCell cell) const {
    const Metrics& m = *metrics_;
    const PoolRow& pool = model_.at(row);
    const QRect r = rowRectAt(row);
    const int top = r.top() + rowPadY, inner = r.height() - 2 * rowPadY;
    // Centres a part in the row's padded height: 24 inside the padding and a part 22 high put it
    // one pixel below the top.
    auto centred = [&](int x, int w, int h) { return QRect(x, top + (inner - h) / 2, w, h); };
    const int doneX = r.left() + rowPadX;
    const int titleX = doneX + PoolColumns::done;
    // QRect::right() is the last pixel inside the rectangle, so one is added to get the true edge.
    const int actionX = r.right() + 1 - rowPadX - PoolColumns::action;
    const int dueX = actionX - PoolColumns::due;
    const int urgencyX = dueX - PoolColumns::urgency;
    const int importanceX = urgencyX - PoolColumns::importance;
    const int titleRight = importanceX - titleGap;
    // Asked for whichever cell is wanted, since the title's width depends on it. textAt() must
    // therefore not call back into this method.
    const QString scheduled = textAt(row, PoolCell::scheduled);
    const int scheduledWidth = scheduled.isEmpty() ? 0 : QFontMetrics(smallFont()).horizontalAdvance(scheduled);
    switch (cell) {
    case PoolCell::tick:
        return pool.done() ? QRect() : centred(doneX, tick, tick);
    case PoolCell::doneMark:
        return pool.done() ? centred(doneX, m.markWidth, m.markHeight) : QRect();
    case PoolCell::title:
        // With titleX 50, titleRight 400 and a scheduled text 60 wide, the title is 350 - 68 = 282
        // wide and ends at 332, eight pixels before the scheduled text at 340. A narrow window
        // gives zero, not a negative width.
        return centred(titleX, std::max(0, titleRight - titleX - (scheduledWidth ? scheduledWidth + titleGap : 0)),
                       m.fieldHeight);
    case PoolCell::scheduled:
        if (!scheduledWidth) return {};
        return centred(titleRight - scheduledWidth, scheduledWidth, QFontMetrics(smallFont()).height());
    case PoolCell::importance:
        return centred(importanceX, PoolColumns::importance, m.cellHeight);
    case PoolCell::urgency:
        return centred(urgencyX, PoolColumns::urgency, m.cellHeight);
    case PoolCell::due:
        return centred(dueX, PoolColumns::due, m.dueHeight);
    case PoolCell::plan:
        if (pool.done()) return {};
        if (m.actionsInRow) return centred(actionX, m.planWidth, m.buttonHeight);
        // The stacked pair is centred as one block: with 48 inside the padding and buttons 22
        // high, this one starts at 0 and the delete button at 26.
        return QRect(actionX, top + (inner - 2 * m.buttonHeight - actionGap) / 2, m.planWidth, m.buttonHeight);
    case PoolCell::remove:
        if (pool.done()) return centred(actionX, m.deleteWidth, m.buttonHeight);
        if (m.actionsInRow) return centred(actionX + m.planWidth + actionGap, m.deleteWidth, m.buttonHeight);
        return QRect(actionX, top + (inner - 2 * m.buttonHeight - actionGap) / 2 + m.buttonHeight + actionGap,
                     m.deleteWidth, m.buttonHeight);
    }
    return {};
}

// Looks at the busy flags alone, so a cell the row does not have can still count as enabled;
// cellEnabled() checks for its presence as well.
bool TodoPoolTable::enabledAt(int row, PoolCell cell) const {
    const PoolRow::Busy& busy = model_.at(row).busy;
    switch (cell) {
    case PoolCell::tick:
    case PoolCell::doneMark:
        return !busy.completing;
    case PoolCell::title:
    case PoolCell::importance:
    case PoolCell::urgency:
    case PoolCell::due:
        return !busy.editing;
    case PoolCell::plan:
        return !busy.planning;
    case PoolCell::remove:
        return !busy.deleting;
    case PoolCell::scheduled:
        return true;
    }
    return false;
}

namespace {

// Painted rather than drawn as the emoji, which is an empty box where no colour emoji font is
// installed.
void paintDoneMark(QPainter& p, const QRect& cell, const ThemeTokens& t) {
    // The largest square that fits, between 8 and 18: a cell 20 wide and 19 high gives min(18, 15,
    // 18) = 15.
    const int side = std::max(8, std::min({18, cell.height() - 4, cell.width() - 2}));
    const QRectF box(cell.left() + 1.5, cell.center().y() - side / 2.0 + 0.5, side - 1, side - 1);
    QPainterPath frame;
    frame.addRoundedRect(box, 3, 3);
    p.fillPath(frame, t.slotDoneTint);
    p.setPen(QPen(t.slotDoneInk, 1.2));
    p.drawPath(frame);
    QPainterPath tick;
    // The stroke's points are fractions of the box, so the tick scales with it.
    tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.71);
    tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.31);
    p.setPen(QPen(t.slotDoneInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

} // namespace

QString TodoPoolTable::textAt(int row, PoolCell cell) const {
    const AppLocalizations& l = L10nScope::of(const_cast<TodoPoolTable*>(this));
    const PoolRow& pool = model_.at(row);
    const Todo& todo = pool.todo();
    const QString none = QStringLiteral("—");
    // q1 is both, q2 important only, q3 urgent only, and q4 neither. A to-do in q3 thus reads as
    // not important and urgent; one with no quadrant shows a dash in both cells.
    const bool important = todo.quadrant == Quadrant::q1 || todo.quadrant == Quadrant::q2;
    const bool urgent = todo.quadrant == Quadrant::q1 || todo.quadrant == Quadrant::q3;
    switch (cell) {
    case PoolCell::tick:
        return QStringLiteral("○");
    case PoolCell::doneMark:
        return QStringLiteral("✅");
    case PoolCell::title:
        // While a row is edited its title is the text typed so far, not the stored one.
        if (editorId_ == todo.id) return editor_->text();
        return QString::fromStdString(todo.title);
    case PoolCell::scheduled:
        // The empty text makes cellRectAt() return an empty rectangle, which hides the cell and
        // gives its space to the title.
        if (!pool.plannedStart) return {};
        return l.poolScheduledPrefix() + QString::fromStdString(formatMinute(int(*pool.plannedStart)));
    case PoolCell::importance:
        return !todo.quadrant ? none : important ? l.poolImportant() : l.poolNotImportant();
    case PoolCell::urgency:
        return !todo.quadrant ? none : urgent ? l.poolUrgent() : l.poolNotUrgent();
    case PoolCell::due:
        return todo.dueDate ? QString::fromStdString(*todo.dueDate) : none;
    case PoolCell::plan:
        return l.poolAddToPlan();
    case PoolCell::remove:
        return l.poolDelete();
    }
    return {};
}

QRect TodoPoolTable::rowRect(const std::string& id) const {
    const int row = model_.rowOf(id);
    return row < 0 ? QRect() : rowRectAt(row);
}

QRect TodoPoolTable::cellRect(const std::string& id, PoolCell cell) const {
    const int row = model_.rowOf(id);
    return row < 0 ? QRect() : cellRectAt(row, cell);
}

bool TodoPoolTable::cellEnabled(const std::string& id, PoolCell cell) const {
    const int row = model_.rowOf(id);
    return row >= 0 && !cellRectAt(row, cell).isEmpty() && enabledAt(row, cell);
}

// Empty for an unknown row and for a cell the row lacks; textAt() alone would return a tick even
// for a done row.
QString TodoPoolTable::cellText(const std::string& id, PoolCell cell) const {
    const int row = model_.rowOf(id);
    return row < 0 || cellRectAt(row, cell).isEmpty() ? QString() : textAt(row, cell);
}

// Returns no row over the heading or below the last row, and a row without a cell between the
// cells.
TodoPoolTable::Hit TodoPoolTable::hitAt(const QPoint& pos) const {
    const int n = model_.rowCount();
    if (n == 0 || pos.y() < tops_.front() || pos.y() >= tops_.back()) return {};
    // Finds the first top below the point and steps back one. With tops 32 and 72 and a bottom of
    // 112, y = 80 finds nothing below it, so the index is 2 - 1 = 1. The bottom entry is left out
    // of the search, as it is no row.
    const int row = int(std::upper_bound(tops_.begin(), tops_.end() - 1, pos.y()) - tops_.begin()) - 1;
    if (row < 0 || row >= n) return {};
    // The scheduled text is not in the list, so a click on it does nothing. Cells the row lacks
    // have empty rectangles, which contain no point.
    for (PoolCell cell : {PoolCell::tick, PoolCell::doneMark, PoolCell::title, PoolCell::importance, PoolCell::urgency,
                          PoolCell::due, PoolCell::plan, PoolCell::remove})
        if (cellRectAt(row, cell).contains(pos)) return {row, cell};
    return {row, std::nullopt};
}

void TodoPoolTable::paintEvent(QPaintEvent* event) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.fillPath(box, t.card);
    p.setPen(QPen(t.lineSoft, 1));
    p.drawPath(box);
    // Keeps the rows and their rules inside the rounded corners.
    p.setClipPath(box);
    paintHead(p, t);
    const QRect dirty = event->rect();
    const int n = model_.rowCount();
    // Starts at the row holding the top of the dirty area. If that lies in the heading, the search
    // gives -1 and is raised to 0.
    int row = std::max(0, int(std::upper_bound(tops_.begin(), tops_.end() - 1, dirty.top()) - tops_.begin()) - 1);
    for (; row < n && tops_[std::size_t(row)] <= dirty.bottom(); ++row) paintRow(p, t, row);
    // Scrolling exposes new areas and so leads to a paint, which makes this the place where
    // scrolling asks for more rows.
    scheduleFetch();
}

void TodoPoolTable::paintHead(QPainter& p, const ThemeTokens& t) {
    const AppLocalizations& l = L10nScope::of(this);
    const Metrics& m = *metrics_;
    const int bottom = inset + m.headHeight;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(t.line);
    p.drawLine(inset, bottom - 1, width() - 1 - inset, bottom - 1);
    p.setFont(smallFont());
    p.setPen(t.meta);
    // Undoes the sum in measure(), leaving just the height of the text.
    const int textTop = inset + headPadY, textHeight = m.headHeight - 2 * headPadY - 1;
    const int left = inset + rowPadX, right = width() - inset - rowPadX;
    // Counted from the right as in cellRectAt(); the two must change together or the headings
    // drift from their columns.
    const int actionX = right - PoolColumns::action, dueX = actionX - PoolColumns::due;
    const int urgencyX = dueX - PoolColumns::urgency, importanceX = urgencyX - PoolColumns::importance;
    auto cell = [&](const QString& text, int x, int w) {
        p.drawText(QRect(x, textTop, std::max(0, w), textHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, std::max(0, w)));
    };
    cell(l.poolHeadDone(), left, PoolColumns::done);
    cell(l.poolHeadTitle(), left + PoolColumns::done, importanceX - left - PoolColumns::done);
    cell(l.poolHeadImportance(), importanceX, PoolColumns::importance);
    cell(l.poolHeadUrgency(), urgencyX, PoolColumns::urgency);
    cell(l.poolHeadDue(), dueX, PoolColumns::due);
    cell(l.poolHeadAction(), actionX, PoolColumns::action);
    p.restore();
}

void TodoPoolTable::paintRow(QPainter& p, const ThemeTokens& t, int row) {
    const PoolRow& pool = model_.at(row);
    const QRect r = rowRectAt(row);
    p.save();
    // While more rows can be read, the last one so far keeps its rule, because others will follow
    // it.
    const bool last = row == model_.rowCount() - 1 && !model_.canFetchMore();
    if (!last) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(t.lineSoft);
        p.drawLine(r.left(), r.bottom(), r.right() + 1, r.bottom());
        p.setRenderHint(QPainter::Antialiasing, true);
    }
    if (pool.done()) {
        paintDoneMark(p, cellRectAt(row, PoolCell::doneMark), t);
    } else {
        // The square tick box, always unticked: the row turns done when the list is read again.
        const QRect boxRect = cellRectAt(row, PoolCell::tick);
        QPainterPath path;
        // A tick cell of 22 leaves a square of 16.5, and the 1.5 pen brings its outer size to 18.
        path.addRoundedRect(QRectF(boxRect).adjusted(2.75, 2.75, -2.75, -2.75), 3, 3);
        p.fillPath(path, t.paper);
        p.setPen(QPen(t.lineStrong, 1.5));
        p.drawPath(path);
        p.setPen(enabledAt(row, PoolCell::tick) ? t.ink : t.faint);
        p.setFont(monoFont(13));
        p.drawText(boxRect, Qt::AlignCenter, textAt(row, PoolCell::tick));
    }
    // The open editor lies over this cell with a transparent background, so a title painted here
    // would show through it.
    if (editorId_ != pool.todo().id) {
        // As the line editor lays out its text: two pixels in, centred above its one-pixel rule.
        const QRect field = cellRectAt(row, PoolCell::title).adjusted(0, 0, 0, -1);
        const QFontMetrics fm(titleFont());
        const int top = field.top() + (field.height() - fm.height() + 1) / 2;
        p.save();
        p.setClipRect(field.adjusted(2, 0, -2, 0), Qt::IntersectClip);
        p.setFont(titleFont());
        p.setPen(t.ink);
        // On the font's own baseline, whatever face a fallback glyph comes from.
        p.drawText(QPoint(field.left() + 2, top + fm.ascent()), textAt(row, PoolCell::title));
        p.restore();
    }
    if (const QRect s = cellRectAt(row, PoolCell::scheduled); !s.isEmpty()) {
        p.setFont(smallFont());
        p.setPen(t.meta);
        p.drawText(s, Qt::AlignLeft | Qt::AlignVCenter, textAt(row, PoolCell::scheduled));
    }
    for (PoolCell cell : {PoolCell::importance, PoolCell::urgency, PoolCell::due}) {
        p.setFont(cell == PoolCell::due ? poolMonoFont() : cellFont());
        p.setPen(enabledAt(row, cell) ? t.meta : t.faint);
        const QRect c = cellRectAt(row, cell);
        p.drawText(c, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, textAt(row, cell));
    }
    p.setFont(cellFont());
    for (PoolCell cell : {PoolCell::plan, PoolCell::remove}) {
        const QRect b = cellRectAt(row, cell);
        if (b.isEmpty()) continue;
        // The pool's small button: disabled, hovered or at rest.
        const bool enabled = enabledAt(row, cell);
        // Compared by row and cell, so just the button under the mouse lights up, and not while it
        // is disabled.
        const bool hovered = enabled && hovered_ == Hit{row, cell};
        const QColor fill = !enabled ? t.sunken : hovered ? t.sunken : t.card;
        const QColor label = !enabled ? t.faint : hovered ? t.ink : t.ink2;
        QPainterPath outline;
        outline.addRoundedRect(QRectF(b).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.fillPath(outline, fill);
        p.setPen(QPen(t.lineStrong, 1));
        p.drawPath(outline);
        p.setPen(label);
        p.drawText(b, Qt::AlignCenter | Qt::TextSingleLine, textAt(row, cell));
    }
    p.restore();
}

// Allows one queued check at a time, however many paints and layouts ask for it. It is queued
// because reading rows makes the model signal and runs relayout(), which must not happen in the
// middle of a paint.
void TodoPoolTable::scheduleFetch() {
    if (fetchQueued_ || !model_.canFetchMore()) return;
    fetchQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { fetchIfNear(); }, Qt::QueuedConnection);
}

void TodoPoolTable::fetchIfNear() {
    // Cleared first, so that the layout caused by fetchMore() can queue the next check; batches
    // follow one another until the rows reach far enough below the view.
    fetchQueued_ = false;
    // A hidden table reads nothing; the paint when it is shown queues a new check.
    if (!model_.canFetchMore() || !isVisible()) return;
    // The part of this tall widget that its ancestors let show. If it is 300 high and ends at 500,
    // more is read when the rows end at or above 900, as at least 400 pixels are kept ahead.
    const QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty()) return;
    // A screenful ahead, so scrolling meets rows already read.
    if (visible.bottom() + std::max(visible.height(), 400) >= tops_.back()) model_.fetchMore();
}

// Repaints the row left and the row entered, and does nothing while the mouse stays within one
// cell.
void TodoPoolTable::mouseMoveEvent(QMouseEvent* event) {
    const Hit hit = hitAt(event->position().toPoint());
    if (hit == hovered_) return;
    const Hit before = hovered_;
    hovered_ = hit;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (hit.cell) {
        const PoolCell c = *hit.cell;
        if (c == PoolCell::title) shape = Qt::IBeamCursor;
        else if (c == PoolCell::importance || c == PoolCell::urgency || c == PoolCell::due ||
                 enabledAt(hit.row, c))
            shape = Qt::PointingHandCursor;
    }
    setCursor(shape);
    // Rows may have been removed since the last move, so the old index is checked before its
    // rectangle is looked up.
    if (before.row >= 0 && before.row < model_.rowCount()) update(rowRectAt(before.row));
    if (hit.row >= 0) update(rowRectAt(hit.row));
}

void TodoPoolTable::leaveEvent(QEvent* event) {
    if (hovered_.row >= 0 && hovered_.row < model_.rowCount()) update(rowRectAt(hovered_.row));
    hovered_ = {};
    QWidget::leaveEvent(event);
}

void TodoPoolTable::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Nothing happens on the press; it is remembered so that a release on another cell cancels the
    // click.
    pressed_ = hitAt(event->position().toPoint());
    event->accept();
}

void TodoPoolTable::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const Hit hit = hitAt(event->position().toPoint());
    // Cleared whatever the outcome, so an old press cannot pair with a later release.
    const Hit pressed = std::exchange(pressed_, Hit{});
    if (hit.cell && hit == pressed) activate(hit.row, *hit.cell);
}

void TodoPoolTable::activate(int row, PoolCell cell) {
    const PoolRow& pool = model_.at(row);
    // A copy, because a callback may change the model and leave the row reference dangling.
    const std::string id = pool.todo().id;
    // The title skips the enabled check: on a row being saved the editor still opens, but
    // placeEditor() makes it read-only.
    if (cell == PoolCell::title) {
        editTitle(id);
        return;
    }
    if (!enabledAt(row, cell)) return;
    switch (cell) {
    case PoolCell::tick:
        if (callbacks_.complete) callbacks_.complete(id);
        break;
    case PoolCell::doneMark:
        if (callbacks_.uncomplete) callbacks_.uncomplete(id);
        break;
    case PoolCell::importance:
    case PoolCell::urgency: {
        const QRect c = cellRectAt(row, cell);
        // popup() returns at once; the choice arrives later through the actions' own handlers.
        axisMenu(id, cell == PoolCell::importance)->popup(mapToGlobal(c.bottomLeft()));
        break;
    }
    case PoolCell::due:
        if (callbacks_.pickDue) callbacks_.pickDue(id);
        break;
    case PoolCell::plan:
        if (callbacks_.plan) callbacks_.plan(id);
        break;
    case PoolCell::remove:
        if (callbacks_.remove) callbacks_.remove(id);
        break;
    default:
        break;
    }
}

// One menu is kept and refilled on each opening. The handlers hold the to-do's id rather than its
// row index, since rows can move while the menu is open.
QMenu* TodoPoolTable::axisMenu(const std::string& id, bool importance) {
    if (!menu_) menu_ = new QMenu(this);
    menu_->clear();
    const AppLocalizations& l = L10nScope::of(this);
    for (bool value : {true, false}) {
        QAction* action = menu_->addAction(importance ? (value ? l.poolImportant() : l.poolNotImportant())
                                                      : (value ? l.poolUrgent() : l.poolNotUrgent()));
        connect(action, &QAction::triggered, this, [this, id, value, importance] {
            // The row may have started saving since the menu opened.
            if (cellEnabled(id, importance ? PoolCell::importance : PoolCell::urgency) && callbacks_.reclassify)
                callbacks_.reclassify(id, importance, value);
        });
    }
    return menu_;
}

// Opens the editor on a row, or focuses it again with its text and cursor untouched if that row is
// already being edited. Returns null when the row is not in the model, including when it
// disappears along the way.
QLineEdit* TodoPoolTable::editTitle(const std::string& id) {
    if (model_.rowOf(id) < 0) return nullptr;
    if (editorId_ != id) {
        if (editorId_) {
            // Leaving the row edited before commits it, as its focus loss would.
            if (editor_->hasFocus()) editor_->clearFocus();
            // After a focus loss the event filter has normally committed and closed already. An
            // editor without focus gets no such event, so both are done by hand.
            if (editorId_) {
                commitEditor();
                closeEditor();
            }
        }
        // The commit re-read the list; the row may have gone with it.
        const int now = model_.rowOf(id);
        if (now < 0) return nullptr;
        editorId_ = id;
        editor_->setObjectName(key("todo-title-", id));
        editor_->setText(QString::fromStdString(model_.at(now).todo().title));
        editor_->setCursorPosition(editor_->text().size());
        placeEditor();
        if (!editorId_) return nullptr;
        // Shown before it is given focus, since a hidden widget cannot take the focus at once.
        editor_->show();
        update(rowRect(id));
    }
    editor_->setFocus(Qt::MouseFocusReason);
    return editor_;
}

// Runs on each layout and resize, so the editor follows its row when rows above it come, go or
// change height.
void TodoPoolTable::placeEditor() {
    if (!editorId_) return;
    const int row = model_.rowOf(*editorId_);
    if (row < 0) {
        // Its to-do is gone (deleted here or elsewhere): nothing left to commit to.
        closeEditor();
        return;
    }
    editor_->setGeometry(cellRectAt(row, PoolCell::title));
    // An edit in progress stays open while its row is saving, but cannot be typed in; a layout
    // after the flag clears lifts that.
    editor_->setReadOnly(!enabledAt(row, PoolCell::title));
}

// Hands over the text as typed and leaves the editor open. With no edit in progress it does
// nothing, so a repeat after the editor has closed has no effect.
void TodoPoolTable::commitEditor() {
    if (editorId_ && callbacks_.rename) callbacks_.rename(*editorId_, editor_->text());
}

void TodoPoolTable::closeEditor() {
    if (!editorId_) return;
    const std::string id = *editorId_;
    // Cleared before hide(), because hiding a focused editor makes it lose focus, and the event
    // filter would then commit once more.
    editorId_.reset();
    editor_->hide();
    editor_->setObjectName(QString());
    update(rowRect(id));
}

void TodoPoolTable::styleEditor() {
    const ThemeTokens& t = ThemeTokens::of(this);
    editor_->setStyleSheet(editorSheet(t));
    // The sheet sets no placeholder colour, so the palette supplies it.
    QPalette p = editor_->palette();
    p.setColor(QPalette::Text, t.ink);
    p.setColor(QPalette::PlaceholderText, t.faint);
    p.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(p);
    editor_->setPlaceholderText(L10nScope::of(this).poolRowTitleHint());
}

bool TodoPoolTable::eventFilter(QObject* watched, QEvent* event) {
    // A popup, such as the editor's own context menu, can send a focus-out while the editor still
    // holds the focus. The text is then committed but the editor stays open.
    if (watched == editor_ && event->type() == QEvent::FocusOut && editorId_) {
        commitEditor();
        // A refused or failed rename shows the stored title again: the row paints it.
        if (!editor_->hasFocus()) closeEditor();
    }
    return QWidget::eventFilter(watched, event);
}

// Tooltips are answered here because the cells are painted and not widgets with tips of their own.
// The cell's rectangle is passed along so that the tip goes away when the mouse leaves that cell.
bool TodoPoolTable::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitAt(help->pos());
        const AppLocalizations& l = L10nScope::of(this);
        QString tip;
        if (hit.cell == PoolCell::importance) tip = l.poolChangeImportance();
        else if (hit.cell == PoolCell::urgency) tip = l.poolChangeUrgency();
        else if (hit.cell == PoolCell::due) tip = l.poolPickDue();
        if (tip.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), tip, this, cellRectAt(hit.row, *hit.cell));
        return true;
    }
    return QWidget::event(event);
}

void TodoPoolTable::changeEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::LanguageChange || type == QEvent::PaletteChange || type == QEvent::FontChange ||
        type == QEvent::StyleChange) {
        // New texts, fonts or styles can change each size, so measuring comes first and the
        // layout, which also moves an open editor, last.
        measure();
        styleEditor();
        relayout();
    }
    QWidget::changeEvent(event);
}

void TodoPoolTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Row heights do not depend on the width, so tops_ stays valid; just the title cell, and with
    // it the editor, changes place or width.
    placeEditor();
    scheduleFetch();
}

} // namespace zp
