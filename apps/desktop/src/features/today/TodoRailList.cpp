/*
 * Shows the to-do rail as a list whose rows are painted rather than built from widgets. The model
 * holds headers, gaps and entries and maps keys to row numbers; the delegate measures, places and
 * paints the parts of a row; the view turns mouse and keys into planning, dragging and hovering.
 * Painting and hit testing share the delegate's partRect(), so a button reacts where it is drawn.
 * Heights come from heightOf(), which must follow the same layout rules as partRect(). Measured
 * texts are cached per font, and syncFonts() empties those caches when a font changes.
 */
#include "apps/desktop/src/features/today/TodoRailList.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/controls/ActivateKeys.h"
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"
#include "apps/desktop/src/foundation/controls/PriorityMarks.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"
#include "apps/desktop/src/features/today/DayGridDrag.h"
#include "core_data/QuadrantStyle.h"

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace zp {

namespace {

constexpr int kMaxTitleLines = 2;
// Two marks of 10 pixels with 1 between them, 21 in all; paintBadge() steps by the same 10 + 1.
constexpr int kBadgeWidth = 10 * 2 + 1;
constexpr int kBadgeHeight = 10;
// As narrow as the title label could get.
constexpr int kMinTitleWidth = 24;

QString dueTextOf(const AppLocalizations& l, const TodoRailRow& row) {
    return row.due.isEmpty() ? QString() : l.timelineTodoDueLabel() + QLatin1Char(' ') + row.due;
}

// As the two-line title label cut its text: whole lines, the last one elided.
QStringList cutLines(const QString& text, const QFont& font, int width) {
    const QFontMetrics m(font);
    // The layout needs a positive width even when the row has no room left.
    width = std::max(1, width);
    QTextLayout layout(text, font);
    layout.setTextOption(QTextOption(Qt::AlignLeft));
    QStringList out;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int from = line.textStart();
        // The last permitted line takes all the remaining text, not just what the layout put on
        // it, so the ellipsis stands for everything cut. With two lines permitted, the first is
        // whole and this branch runs on the second.
        if (out.size() == kMaxTitleLines - 1) {
            out << m.elidedText(text.mid(from).trimmed(), Qt::ElideRight, width);
            break;
        }
        out << text.mid(from, line.textLength()).trimmed();
    }
    layout.endLayout();
    // An empty title makes no layout line; one empty string keeps the row at least one line high.
    if (out.isEmpty()) out << QString();
    return out;
}

} // namespace

TodoRailModel::TodoRailModel(QWidget* context) : KeyedListModel(context), context_(context) {}

// A painted row has no child widgets for a screen reader to visit, so its parts are joined into
// one sentence: title, priority, due date, then either the slotted status or the name of the
// planning action. A header carries its caption in due.
QString TodoRailModel::accessibleText(const TodoRailRow& row) const {
    const AppLocalizations& l = l10nOf(context_);
    if (row.kind == TodoRailRow::Kind::header) return row.due;
    if (row.kind == TodoRailRow::Kind::gap) return {};
    QStringList parts{row.title};
    if (row.quadrant) parts << l.priorityMarksLabel(*row.quadrant);
    if (!row.due.isEmpty()) parts << dueTextOf(l, row);
    parts << (row.scheduled ? l.timelineTodoSlotted() : l.dialogTodoPlanTitle());
    return parts.join(QStringLiteral(", "));
}

QVariant TodoRailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const TodoRailRow& row = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return row.kind == TodoRailRow::Kind::entry ? row.title : row.due;
    case Qt::ToolTipRole: return row.kind == TodoRailRow::Kind::entry ? QVariant(row.title) : QVariant();
    case Qt::AccessibleTextRole: return accessibleText(row);
    case KeyRole: return row.key;
    case PayloadRole:
        // An empty payload marks a row as not draggable: dragStart() gives up on it. That covers
        // headers, gaps and entries that already have a slot.
        if (row.kind != TodoRailRow::Kind::entry || row.scheduled) return {};
        return QStringLiteral("todo:") + QString::fromStdString(row.todoId);
    default: return {};
    }
}

Qt::ItemFlags TodoRailModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return Qt::NoItemFlags;
    // Headers and gaps are passed over by the arrow keys.
    return rows_[std::size_t(index.row())].kind == TodoRailRow::Kind::entry ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                                                                             : Qt::NoItemFlags;
}

int TodoRailModel::rowOf(const QString& key) const { return index_.value(key, -1); }

bool TodoRailModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && canFetch_ && canFetch_();
}

// Only canFetch_ is tested for being set, so setFetcher() must be given both functions or neither.
void TodoRailModel::fetchMore(const QModelIndex& parent) {
    if (canFetchMore(parent)) fetch_();
}

void TodoRailModel::setFetcher(std::function<bool()> canFetch, std::function<void()> fetch) {
    canFetch_ = std::move(canFetch);
    fetch_ = std::move(fetch);
}

// The translated parts are looked up when a row is asked for, not stored in it, so announcing the
// rows as changed is enough to bring in new wording.
void TodoRailModel::relabel() {
    if (rows_.empty()) return;
    Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1));
}

void TodoRailModel::setRows(std::vector<TodoRailRow> rows) {
    // A reordering (a due date changed) resets the list.
    replaceRows(rows_, std::move(rows), [this] {
        // The key index has to be rebuilt together with the rows, or rowOf() would lead to the
        // wrong entry. Keys must be unique: of two equal ones only the later row could be found.
        index_.clear();
        index_.reserve(qsizetype(rows_.size()));
        for (std::size_t i = 0; i < rows_.size(); ++i) index_.insert(rows_[i].key, int(i));
    });
}

TodoRailDelegate::TodoRailDelegate(TodoRailView* view) : QStyledItemDelegate(view), view_(view) {}

// Reloads the fonts when the view's font or the text scale differs from the last call, and returns
// true when the measurements made before no longer hold. A titleLine of 0 means that nothing was
// loaded yet. Every other measuring method relies on fonts_, so this must have run before them.
bool TodoRailDelegate::syncFonts() {
    const QFont base = view_->font();
    const double scale = textScaleOf(view_);
    if (fonts_.titleLine > 0 && base == lastBase_ && scale == lastScale_) return false;
    lastBase_ = base;
    lastScale_ = scale;
    Fonts next;
    next.mark = shellFont(view_, ShellFace::mono, 11.5);
    next.mono = shellFont(view_, ShellFace::mono, 10.5);
    next.title = shellFont(view_, ShellFace::ui, 12.5);
    next.markAdvance = QFontMetrics(next.mark).horizontalAdvance(QStringLiteral("○")) + 1;
    // The line is a fifth taller than the font and rounded up to whole pixels: a height of 16
    // gives 19.2 and so 20.
    next.titleLine = int(std::ceil(QFontMetrics(next.title).height() * 1.2));
    next.monoHeight = QFontMetrics(next.mono).height();
    // Room for a short word or a few characters of any script.
    next.minTitle = QFontMetrics(next.title).horizontalAdvance(QStringLiteral("\u4e00\u4e00\u4e00\u4e00"));
    const bool changed = next.title != fonts_.title || next.mono != fonts_.mono || next.mark != fonts_.mark ||
                         fonts_.titleLine == 0;
    fonts_ = next;
    // The keys of these caches hold no font, so entries measured with the old one would otherwise
    // be found again.
    if (changed) {
        lines_.clear();
        counts_.clear();
        monoWidths_.clear();
    }
    return changed;
}

int TodoRailDelegate::monoWidth(const QString& text) const {
    // Few distinct texts (the dates in use, the status), each shaped once per font.
    auto it = monoWidths_.find(text);
    if (it == monoWidths_.end()) it = monoWidths_.insert(text, QFontMetrics(fonts_.mono).horizontalAdvance(text) + 1);
    return *it;
}

// Tells one line from two for the row height, cheaply enough to run over every row. An exact
// layout in lines_ wins over the estimate in counts_; both are keyed by width and title, so a
// resize measures anew.
int TodoRailDelegate::titleLineCount(const TodoRailRow& row, int rowWidth) const {
    const int width = titleWidth(row, rowWidth);
    const QString key = QString::number(width) + QLatin1Char('|') + row.title;
    if (auto it = lines_.constFind(key); it != lines_.constEnd()) return int(it->size());
    if (auto it = counts_.constFind(key); it != counts_.constEnd()) return *it;
    // The sum of the characters' advances tells most titles apart without shaping them; only
    // a title near the width is measured whole.
    const QFontMetrics m(fonts_.title);
    int sum = 0;
    for (QChar c : row.title) sum += m.horizontalAdvance(c);
    int count;
    // For a width of 160 the margin is 160 / 16 + 4 = 14: a sum up to 160 counts as one line,
    // above 174 as two, and only 161 to 174 is laid out. The margin allows for shaping that makes
    // the whole text narrower than its characters.
    if (sum <= width) count = 1;
    else if (sum > width + width / 16 + 4) count = 2;
    else count = int(titleLines(row, rowWidth).size());
    counts_.insert(key, count);
    return count;
}

int TodoRailDelegate::sideWidth(const TodoRailRow& row) const {
    // The room at the right end including the gap before it: an entry shows either its status or
    // the plan button, never both.
    return row.scheduled ? 6 + monoWidth(l10nOf(view_).timelineTodoSlotted()) : 2 + planSize;
}

int TodoRailDelegate::leadWidth(const TodoRailRow& row) const {
    return fonts_.markAdvance + 6 + (row.quadrant ? kBadgeWidth + 4 : 0);
}

bool TodoRailDelegate::stacked(const TodoRailRow& row, int rowWidth) const {
    if (row.due.isEmpty() && !row.scheduled) return false;
    // Beside the title the due date and the status would leave it too little room (large text,
    // English words): they take a line of their own under it instead of being cut.
    const int due = row.due.isEmpty() ? 0 : monoWidth(dueTextOf(l10nOf(view_), row)) + 6;
    // With a row of 220, a lead of 40, a side of 22, a due date of 70 + 6 and a minimum title of
    // 50, 82 remain and all stay on one line. At a row width of 180 only 42 remain, and the row is
    // stacked.
    return rowWidth - leadWidth(row) - sideWidth(row) - due < fonts_.minTitle;
}

bool TodoRailDelegate::statusBelowDue(const TodoRailRow& row, int rowWidth) const {
    if (row.due.isEmpty() || !row.scheduled || !stacked(row, rowWidth)) return false;
    // Only a stacked row with both texts can need this third level: with a lead of 40, a due date
    // of 70 and a side of 60, the 170 fit a row of 180 but not one of 160.
    return leadWidth(row) + monoWidth(dueTextOf(l10nOf(view_), row)) + sideWidth(row) > rowWidth;
}

int TodoRailDelegate::dueWidth(const TodoRailRow& row, int rowWidth) const {
    if (row.due.isEmpty()) return 0;
    const int natural = monoWidth(dueTextOf(l10nOf(view_), row));
    // Under the title the date has the row from the title's start, beside the status if both fit.
    if (stacked(row, rowWidth)) {
        const int status = row.scheduled && !statusBelowDue(row, rowWidth) ? sideWidth(row) : 0;
        return std::clamp(rowWidth - leadWidth(row) - status, 0, natural);
    }
    // The date gives way before the title does, leaving it kMinTitleWidth. In a row of 220 with a
    // lead of 40 and a side of 22, at most 220 - 40 - 22 - 6 - 24 = 128 are left for it; a date of
    // 70 keeps its 70.
    return std::clamp(rowWidth - leadWidth(row) - sideWidth(row) - 6 - kMinTitleWidth, 0, natural);
}

int TodoRailDelegate::titleWidth(const TodoRailRow& row, int rowWidth) const {
    int w = rowWidth - leadWidth(row);
    // In a stacked row the status is below, so only the plan button still takes width from the
    // title. Otherwise due date and side both count: 220 - 40 - (6 + 70) - 22 leaves 82.
    // partRect() must arrive at the same width, or the text would be cut for another box than it
    // is drawn in.
    if (stacked(row, rowWidth)) w -= row.scheduled ? 0 : 2 + planSize;
    else w -= (row.due.isEmpty() ? 0 : 6 + dueWidth(row, rowWidth)) + sideWidth(row);
    return std::max(1, w);
}

// Gives the exact lines, unlike the estimate of titleLineCount(). The reference points into
// lines_, which a later call may grow or syncFonts() may empty, so copy it if it has to outlive
// the next measurement.
const QStringList& TodoRailDelegate::titleLines(const TodoRailRow& row, int rowWidth) const {
    const int width = titleWidth(row, rowWidth);
    const QString key = QString::number(width) + QLatin1Char('|') + row.title;
    auto it = lines_.find(key);
    if (it != lines_.end()) return *it;
    // Most titles fit one line, which needs no layout to tell.
    if (QFontMetrics(fonts_.title).horizontalAdvance(row.title) <= width)
        return *lines_.insert(key, QStringList{row.title});
    return *lines_.insert(key, cutLines(row.title, fonts_.title, width));
}

// Has to agree with partRect(): both take the line count from titleLineCount() and the same gaps,
// and a change to one needs the other changed too. A header with a mono height of 14 comes to 6 +
// 14 + 2 = 22.
int TodoRailDelegate::heightOf(const TodoRailRow& row, int rowWidth) const {
    switch (row.kind) {
    case TodoRailRow::Kind::gap: return 6;
    case TodoRailRow::Kind::header: return 6 + fonts_.monoHeight + 2;
    case TodoRailRow::Kind::entry: break;
    }
    const int title = titleLineCount(row, rowWidth) * fonts_.titleLine;
    if (stacked(row, rowWidth)) {
        const int meta = (statusBelowDue(row, rowWidth) ? 2 : 1) * (metaGap + fonts_.monoHeight);
        // The plan button can be taller than a single title line, so the upper part takes the
        // larger of the two; a scheduled entry has no button to allow for.
        return std::max(title, row.scheduled ? 0 : planSize) + meta + bottomGap;
    }
    return std::max(title, row.scheduled ? fonts_.monoHeight : planSize) + bottomGap;
}

QSize TodoRailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int width = view_->viewport()->width();
    return {width, heightOf(view_->railModel()->rowAt(index.row()), width)};
}

// Places one part within the row rectangle r, in the coordinates of r. A part the row does not
// have gives an empty rectangle, which contains no point, so hitAt() can ask for any part without
// checking the row first.
QRect TodoRailDelegate::partRect(const TodoRailRow& row, QRect r, TodoRailPart part) const {
    if (part == TodoRailPart::row) return r;
    if (row.kind == TodoRailRow::Kind::header) {
        if (part != TodoRailPart::due) return {};
        return QRect(r.left(), r.top() + 6, r.width(), fonts_.monoHeight);
    }
    if (row.kind != TodoRailRow::Kind::entry) return {};
    const AppLocalizations& l = l10nOf(view_);
    const QFontMetrics mono(fonts_.mono);
    // The gap below belongs to the row's height but not to its content; centring over the full
    // height would put everything too low.
    const QRect c = r.adjusted(0, 0, 0, -bottomGap);
    auto centred = [&](int x, int w, int h) { return QRect(x, c.top() + (c.height() - h) / 2, w, h); };
    if (part == TodoRailPart::badge && !row.quadrant) return {};
    const int x = c.left() + leadWidth(row);
    // An exclusive edge, since QRect::right() is the last pixel inside: for a left of 0 and a
    // width of 220 it is 219, and the edge is 220. A button of 20 then starts at 200, and what
    // precedes it ends at 198.
    int right = c.right() + 1;
    QRect plan, status, due;
    if (stacked(row, r.width())) {
        // The title (and the plan button) on top, the due date and the status on the line below.
        const int titleHeight = titleLineCount(row, r.width()) * fonts_.titleLine;
        const int top = std::max(titleHeight, row.scheduled ? 0 : planSize);
        const QRect upper(c.left(), c.top(), c.width(), top);
        auto onTop = [&](int left, int w, int h) { return QRect(left, upper.top() + (upper.height() - h) / 2, w, h); };
        if (part == TodoRailPart::mark) return onTop(c.left(), fonts_.markAdvance, QFontMetrics(fonts_.mark).height());
        if (part == TodoRailPart::badge) return onTop(x - kBadgeWidth - 4, kBadgeWidth, kBadgeHeight);
        if (!row.scheduled) {
            plan = onTop(right - planSize, planSize, planSize);
            right = plan.left() - 2;
        }
        // The lower line starts at the title's left edge x, not under the mark, and metaTop moves
        // down once more if the status does not fit beside the date.
        int metaTop = upper.bottom() + 1 + metaGap;
        int metaX = x;
        if (!row.due.isEmpty()) {
            due = QRect(metaX, metaTop, dueWidth(row, r.width()), fonts_.monoHeight);
            if (statusBelowDue(row, r.width())) metaTop = due.bottom() + 1 + metaGap;
            else metaX = due.right() + 1 + 6;
        }
        if (row.scheduled)
            status = QRect(metaX, metaTop, mono.horizontalAdvance(l.timelineTodoSlotted()) + 1, fonts_.monoHeight);
        switch (part) {
        case TodoRailPart::plan: return plan;
        case TodoRailPart::status: return status;
        case TodoRailPart::due: return due;
        case TodoRailPart::title: return onTop(x, std::max(1, right - x), titleHeight);
        default: return {};
        }
    }
    if (part == TodoRailPart::mark) return centred(c.left(), fonts_.markAdvance, QFontMetrics(fonts_.mark).height());
    if (part == TodoRailPart::badge) return centred(x - kBadgeWidth - 4, kBadgeWidth, kBadgeHeight);
    // On a single line the parts are placed from the right inwards: first the status or the
    // button, then the due date. Each moves right to its own left edge less a gap, and the title
    // gets what remains.
    if (row.scheduled) {
        const int w = mono.horizontalAdvance(l.timelineTodoSlotted()) + 1;
        status = centred(right - w, w, fonts_.monoHeight);
        right = status.left() - 6;
    } else {
        plan = centred(right - planSize, planSize, planSize);
        right = plan.left() - 2;
    }
    if (!row.due.isEmpty()) {
        const int w = dueWidth(row, r.width());
        due = centred(right - w, w, fonts_.monoHeight);
        right = due.left() - 6;
    }
    switch (part) {
    case TodoRailPart::plan: return plan;
    case TodoRailPart::status: return status;
    case TodoRailPart::due: return due;
    case TodoRailPart::title: {
        return centred(x, std::max(1, right - x), titleLineCount(row, r.width()) * fonts_.titleLine);
    }
    default: return {};
    }
}

void TodoRailDelegate::paintPlanIcon(QPainter* p, QRect at, bool hovered) const {
    // A calendar page with a tick, 14 px, in the 20 x 20 button.
    const ThemeTokens& t = ThemeTokens::of(view_);
    // The shapes below are in fixed coordinates of the button, so the painter is moved to its
    // corner; the save and restore keep that shift and the pen from reaching the parts painted
    // next.
    p->save();
    p->translate(at.topLeft());
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(hovered ? t.ink : t.ink2, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(3.5, 4.5, 13, 12), 1.5, 1.5);
    p->drawLine(QPointF(3.5, 7.5), QPointF(16.5, 7.5));
    p->drawLine(QPointF(7, 3), QPointF(7, 5.5));
    p->drawLine(QPointF(13, 3), QPointF(13, 5.5));
    QPainterPath tick;
    tick.moveTo(7, 11.8);
    tick.lineTo(9.2, 14);
    tick.lineTo(13.2, 9.8);
    p->drawPath(tick);
    p->restore();
}

void TodoRailDelegate::paintBadge(QPainter* p, QRect at, Quadrant quadrant) const {
    // The same two marks the badge widget shows: accent when filled, faint in outline.
    const ThemeTokens& t = ThemeTokens::of(view_);
    const double dpr = view_->devicePixelRatioF();
    const auto marks = marksOf(quadrant);
    int x = at.left();
    for (const PriorityMark* mark : marks) {
        const QColor colour = mark->filled ? t.accentLine : t.faint;
        // Colour and pixel ratio are part of the key, so a theme change or a move to a screen of
        // another density renders a fresh pixmap instead of reusing one of the wrong colour or
        // sharpness.
        const QString key = QString::fromLatin1(mark->key) + colour.name(QColor::HexArgb) + QString::number(dpr);
        auto it = marks_.find(key);
        if (it == marks_.end()) it = marks_.insert(key, markPixmap(*mark, 10, colour, dpr));
        p->drawPixmap(QPointF(x, at.top()), *it);
        x += 10 + 1;
    }
}

void TodoRailDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    ++painted_;
    const TodoRailRow& row = view_->railModel()->rowAt(index.row());
    const ThemeTokens& t = ThemeTokens::of(view_);
    const AppLocalizations& l = l10nOf(view_);
    const QRect r = option.rect;
    p->save();
    if (row.kind == TodoRailRow::Kind::header) {
        p->setFont(fonts_.mono);
        p->setPen(t.ink2);
        const QRect at = partRect(row, r, TodoRailPart::due);
        p->drawText(at, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(fonts_.mono).elidedText(row.due, Qt::ElideRight, at.width()));
    } else if (row.kind == TodoRailRow::Kind::entry) {
        p->setFont(fonts_.mark);
        p->setPen(t.faint);
        p->drawText(partRect(row, r, TodoRailPart::mark), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("○"));
        if (row.quadrant) paintBadge(p, partRect(row, r, TodoRailPart::badge), *row.quadrant);
        p->setFont(fonts_.title);
        p->setPen(row.scheduled ? t.faint : t.ink2);
        const QRect box = partRect(row, r, TodoRailPart::title);
        QRect line(box.topLeft(), QSize(box.width(), fonts_.titleLine));
        // A copy, because the lines may be replaced below and must not alter the cached ones.
        QStringList lines = titleLines(row, r.width());
        // The row was sized by the estimate: never draw more lines than it has room for.
        const int room = std::max(1, box.height() / std::max(1, fonts_.titleLine));
        // If the estimate allowed one line but the exact layout gives two, the whole title is
        // elided onto that one line.
        if (lines.size() > room) lines = QStringList{QFontMetrics(fonts_.title).elidedText(row.title, Qt::ElideRight, box.width())};
        // The opposite case: the estimate reserved two lines and the title fits one, which is then
        // centred in the taller box. With a line of 20 the shift is (40 - 20) / 2 = 10.
        if (lines.size() < room) line.translate(0, (box.height() - int(lines.size()) * fonts_.titleLine) / 2);
        for (const QString& text : lines) {
            p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
            line.translate(0, fonts_.titleLine);
        }
        p->setFont(fonts_.mono);
        p->setPen(t.faint);
        if (!row.due.isEmpty()) {
            const QRect due = partRect(row, r, TodoRailPart::due);
            p->drawText(due, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(fonts_.mono).elidedText(dueTextOf(l, row), Qt::ElideRight, due.width()));
        }
        if (row.scheduled)
            p->drawText(partRect(row, r, TodoRailPart::status), Qt::AlignLeft | Qt::AlignVCenter, l.timelineTodoSlotted());
        else
            paintPlanIcon(p, partRect(row, r, TodoRailPart::plan), view_->isHovered(index.row(), TodoRailPart::plan));
        if ((option.state & QStyle::State_HasFocus) && view_->showsFocusRing()) {
            // The keyboard's place, drawn as the focus ring draws it.
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(t.ink, 2));
            p->setBrush(Qt::NoBrush);
            // The inset of 1 keeps a pen 2 pixels wide, half of which falls outside the path,
            // within the rectangle and so within the area repainted for this row.
            p->drawRoundedRect(QRectF(r.adjusted(0, 0, 0, -bottomGap + 2)).adjusted(1, 1, -1, -1), 4, 4);
        }
    }
    p->restore();
}

TodoRailView::TodoRailView(TodoRailModel* model, Plan plan, QWidget* parent)
    : RailListView(shownRows, parent), model_(model), plan_(std::move(plan)) {
    setObjectName(QStringLiteral("rail-todo-list"));
    setFocusPolicy(Qt::StrongFocus);
    // One pass: a row's height comes from the cache of measured titles, which is cheap enough
    // for every row and leaves no half-laid list to paint.
    setLayoutMode(QListView::SinglePass);
    setMouseTracking(true);
    // rowHeight() and syncFont() go through delegate_, so it has to exist before the model is
    // attached.
    delegate_ = new TodoRailDelegate(this);
    setItemDelegate(delegate_);
    attach(model);
}

int TodoRailView::rowHeight(int row, int width) const { return delegate_->heightOf(model_->rowAt(row), width); }

bool TodoRailView::syncFont() { return delegate_->syncFonts(); }

// Names the row and part under a viewport position. Only the plan button and the badge react on
// their own; a point elsewhere in a row counts as the row itself, and a point below the last row
// gives a default Hit, whose row is negative.
TodoRailView::Hit TodoRailView::hitAt(QPoint pos) const {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return {};
    const TodoRailRow& row = model_->rowAt(index.row());
    const QRect r = visualRect(index);
    for (TodoRailPart part : {TodoRailPart::plan, TodoRailPart::badge})
        if (delegate_->partRect(row, r, part).contains(pos)) return {index.row(), part};
    return {index.row(), TodoRailPart::row};
}

// Has a side effect: it scrolls the row into view, so the rectangle is the one after scrolling.
// Pending layout work is finished first in a visible list, since visualRect() would otherwise
// answer from old positions. An unknown key gives an empty rectangle.
QRect TodoRailView::partRect(const QString& key, TodoRailPart part) {
    const int row = model_->rowOf(key);
    if (row < 0) return {};
    if (isVisible()) executeDelayedItemsLayout();
    const QModelIndex index = model_->index(row);
    scrollTo(index);
    return delegate_->partRect(model_->rowAt(row), visualRect(index), part);
}

QString TodoRailView::partText(const QString& key, TodoRailPart part) const {
    const int at = model_->rowOf(key);
    if (at < 0) return {};
    const TodoRailRow& row = model_->rowAt(at);
    const AppLocalizations& l = l10nOf(const_cast<TodoRailView*>(this));
    switch (part) {
    case TodoRailPart::title: return row.kind == TodoRailRow::Kind::entry ? row.title : QString();
    case TodoRailPart::due:
        if (row.kind == TodoRailRow::Kind::header) return row.due;
        return row.kind == TodoRailRow::Kind::entry ? dueTextOf(l, row) : QString();
    case TodoRailPart::status: return row.kind == TodoRailRow::Kind::entry && row.scheduled ? l.timelineTodoSlotted() : QString();
    default: return {};
    }
}

QStringList TodoRailView::titleLines(const QString& key) const {
    const int at = model_->rowOf(key);
    if (at < 0 || model_->rowAt(at).kind != TodoRailRow::Kind::entry) return {};
    return delegate_->titleLines(model_->rowAt(at), viewport()->width());
}

// The payload decides what can be dragged, so a header, a gap, a scheduled entry or an unknown key
// gives nothing. The caller takes over the mime data in the result.
std::optional<DragStart> TodoRailView::dragStart(const QString& key) const {
    const int at = model_->rowOf(key);
    if (at < 0) return std::nullopt;
    const QString payload = model_->index(at).data(TodoRailModel::PayloadRole).toString();
    if (payload.isEmpty()) return std::nullopt;
    // Rail rows hang their image from its top-left corner, at the pointer.
    return DragStart{makeDragPayload(payload, QPoint(0, 0)), QPoint(0, 0)};
}

// Measures the way along both axes added up: with a start distance of 10, a move of 6 across and 4
// down starts a drag, one of 6 and 3 does not.
bool TodoRailView::startsDrag(QPoint pressAt, QPoint at, Qt::MouseButtons held) {
    return (held & Qt::LeftButton) && (at - pressAt).manhattanLength() >= QApplication::startDragDistance();
}

void TodoRailView::focusInEvent(QFocusEvent* event) {
    // Focus that came with a click is not counted as the keyboard's; a later key press still sets
    // the flag in keyPressEvent().
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                     event->reason() == Qt::ShortcutFocusReason;
    QListView::focusInEvent(event);
}

void TodoRailView::keyPressEvent(QKeyEvent* event) {
    if (!keyboardFocus_) {
        keyboardFocus_ = true;
        viewport()->update();
    }
    const QModelIndex current = currentIndex();
    if (isActivateKey(event) && current.isValid()) {
        const TodoRailRow& row = model_->rowAt(current.row());
        // Only an entry without a slot is planned from the keyboard. On any other row the key goes
        // on to the base class and keeps its usual meaning there.
        if (row.kind == TodoRailRow::Kind::entry && !row.scheduled) {
            event->accept();
            if (plan_) plan_(row.todoId);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void TodoRailView::mousePressEvent(QMouseEvent* event) {
    keyboardFocus_ = false;
    QListView::mousePressEvent(event);
    // Any new press drops the earlier one, so pressing a second button during a left press ends
    // the pending tap or drag.
    pressAt_.reset();
    if (event->button() != Qt::LeftButton) return;
    const Hit hit = hitAt(event->position().toPoint());
    if (hit.row < 0) return;
    pressAt_ = event->position().toPoint();
    pressRow_ = hit.row;
    pressPart_ = hit.part;
}

void TodoRailView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Hovering follows the pointer only while no press is pending; during one, a move can do no
    // more than start the drag.
    if (!pressAt_) {
        setHover(hitAt(pos));
        return;
    }
    if (!startsDrag(*pressAt_, pos, event->buttons())) return;
    // Cleared before the drag runs, so one press starts at most one drag and its release is not
    // taken for a tap on the plan button.
    pressAt_.reset();
    // The rows may have been replaced since the press, so the remembered number is checked before
    // it is used.
    if (pressRow_ < 0 || pressRow_ >= model_->rowCount()) return;
    const TodoRailRow row = model_->rowAt(pressRow_);
    auto start = dragStart(row.key);
    if (!start) return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data that dragStart() created.
    drag->setMimeData(start->data);
    drag->setPixmap(dragChipPixmap(this, row.title));
    drag->setHotSpot(start->hotSpot);
    drag->exec(Qt::MoveAction);
}

void TodoRailView::mouseReleaseEvent(QMouseEvent* event) {
    // Remembered before the reset, since the press must be over by the time the base class and the
    // plan callback run.
    const bool pressed = pressAt_.has_value();
    pressAt_.reset();
    QListView::mouseReleaseEvent(event);
    if (!pressed || event->button() != Qt::LeftButton || pressPart_ != TodoRailPart::plan) return;
    const Hit hit = hitAt(event->position().toPoint());
    // The release has to fall on the same button as the press; sliding off it before letting go
    // cancels the tap.
    if (hit.row != pressRow_ || hit.part != TodoRailPart::plan) return;
    // A copy: planning changes the rows under this very release.
    const std::string id = model_->rowAt(hit.row).todoId;
    if (plan_) plan_(id);
}

void TodoRailView::leaveEvent(QEvent* event) {
    setHover({});
    QListView::leaveEvent(event);
}

bool TodoRailView::viewportEvent(QEvent* event) {
    // The viewport is a widget of its own inside the list, and its events arrive here; without
    // this a row could stay drawn as hovered after the pointer left it.
    if (event->type() == QEvent::Leave) setHover({});
    return QListView::viewportEvent(event);
}

void TodoRailView::scrollContentsBy(int dx, int dy) {
    // The badge is placed once at the row's position in the viewport, so after a scroll it would
    // no longer lie over its row's marks.
    dropBadge();
    QListView::scrollContentsBy(dx, dy);
}

// Moves the hover to another row or part, and does nothing when both are unchanged, which is the
// case for most moves within a row. The row left and the row entered are both repainted, as the
// plan icon is drawn differently under the pointer.
void TodoRailView::setHover(Hit hit) {
    if (hit.row == hoverRow_ && hit.part == hoverPart_) return;
    auto repaint = [this](int row) {
        // hoverRow_ can be left over from a longer list, so it is checked against the present row
        // count.
        if (row >= 0 && row < model_->rowCount()) viewport()->update(visualRect(model_->index(row)));
    };
    repaint(hoverRow_);
    hoverRow_ = hit.row;
    hoverPart_ = hit.part;
    repaint(hoverRow_);
    const bool draggable = hit.row >= 0 && model_->rowAt(hit.row).kind == TodoRailRow::Kind::entry &&
                           !model_->rowAt(hit.row).scheduled;
    if (hit.part == TodoRailPart::plan) viewport()->setCursor(Qt::PointingHandCursor);
    else if (draggable) viewport()->setCursor(Qt::OpenHandCursor);
    else viewport()->unsetCursor();
    if (hit.part == TodoRailPart::badge) placeBadge(hit.row);
}

void TodoRailView::placeBadge(int at) {
    const TodoRailRow& row = model_->rowAt(at);
    if (!row.quadrant) return;
    // Moving about on the same marks keeps the badge that is there; building it anew would
    // interrupt its bubble.
    if (badge_ && badgeKey_ == row.key) return;
    dropBadge();
    // One real badge, over the pointed row's painted marks, carries the bubble and its keys.
    const QString prefix = row.scheduled ? QStringLiteral("rail-slotted") : QStringLiteral("rail-") + row.key;
    badge_ = new PriorityHoverBubble(row.quadrant, row.title, {}, 10, prefix, viewport());
    badgeKey_ = row.key;
    badge_->move(delegate_->partRect(row, visualRect(model_->index(at)), TodoRailPart::badge).topLeft());
    badge_->show();
}

void TodoRailView::dropBadge() {
    if (!badge_) return;
    PriorityHoverBubble* badge = badge_;
    // The members are cleared first, so a call that arrives while the badge closes finds none to
    // drop. Deletion waits for the event loop, so a badge in the middle of handling an event may
    // finish.
    badge_ = nullptr;
    badgeKey_.clear();
    badge->close();
    badge->hide();
    badge->deleteLater();
}

} // namespace zp
