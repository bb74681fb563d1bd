/*
 * Paints the habit rows directly onto one widget and opens a child name field or frequency form
 * over the row being edited. setHabits fills the rows and the id index, relayout turns their
 * heights into the running sums in tops_, and geometryAt works out a row's rectangles on demand
 * for painting, hit testing and editor placement alike. Clicks and keys both end in activate,
 * which opens an editor or calls out through callbacks_. The current and the edited row are
 * remembered by id, since row numbers change on a reload. Sizes must be measured before laying
 * out, and cached rectangles must be dropped when sizes, rows or progress change.
 */
#include "apps/desktop/src/features/habits/HabitManagerList.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/habits/HabitFrequencyChoices.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/ChipRow.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace zp {

namespace {

constexpr int padY = 4;     // above and below a row's texts
constexpr int cellGap = 2;  // between the name and the frequency
// geometryAt takes these gaps and sides off a row's right edge one after the other, and
// editorWidth sums them up again, so a new or moved column has to reach both.
constexpr int gapProgress = 10;
constexpr int gapButtons = 6;
constexpr int deleteSide = 28;
constexpr int buttonPadX = 8;

// After the next frame, when the field is still there and shown.
void focusSoon(QWidget* field) {
    QPointer<QWidget> target(field);
    // A zero timer fires once the click or key that opened the editor has been handled. The
    // visibility test drops the request if the editor was closed in between.
    QTimer::singleShot(0, field, [target] {
        if (target && target->isVisible()) target->setFocus(Qt::OtherFocusReason);
    });
}

// An outlined bin in a 16 px square, drawn so that no icon font is needed.
void paintBin(QPainter& p, const QRectF& box, const QColor& color) {
    // The strokes use a 32-unit grid scaled by half around the box's centre: x = 7 lands 3.5 px
    // from the left edge and the 2.4 pen becomes 1.2 px wide. Save and restore keep this scale
    // away from the rows painted next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.center() - QPointF(8, 8));
    p.scale(0.5, 0.5);
    p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(7, 9), QPointF(25, 9));
    p.drawLine(QPointF(13, 9), QPointF(13, 5.5));
    p.drawLine(QPointF(13, 5.5), QPointF(19, 5.5));
    p.drawLine(QPointF(19, 5.5), QPointF(19, 9));
    p.drawRoundedRect(QRectF(9.5, 9, 13, 18), 2, 2);
    p.drawLine(QPointF(14, 13), QPointF(14, 23));
    p.drawLine(QPointF(18, 13), QPointF(18, 23));
    p.restore();
}

// The early return spares the child a palette change event when the colour is already right.
void setRole(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette p = w->palette();
    if (p.color(role) == c) return;
    p.setColor(role, c);
    w->setPalette(p);
}

} // namespace

// Looked up at each call and not kept, so texts follow a language change without a stale
// reference.
const AppLocalizations& HabitManagerList::l10n() const { return L10nScope::of(const_cast<HabitManagerList*>(this)); }

// Fonts and the pixel sizes derived from them, shared by all rows. None of it depends on the
// widget's width, so a resize doesn't rebuild it.
struct HabitManagerList::Metrics {
    QFont name, freq, progress, button;
    int nameH = 0, freqH = 0, buttonH = 0, rowH = 0;
    int checkinW = 0, undoW = 0;
    // The progress column never narrows below this, so rows line up.
    int progressMinW = 0;
};

// measure has to come first because relayout dereferences metrics_. relayout then gives tops_ its
// leading 0, which the size hints read.
HabitManagerList::HabitManagerList(ProviderContainer& container, Callbacks callbacks, QWidget* parent)
    : PaintedRowList(parent), container_(container), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("habit-manager-rows"));
    setFocusPolicy(Qt::StrongFocus);
    // The height is held at sizeHint, the sum of the rows, while the width follows the parent.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    measure();
    relayout();
}

HabitManagerList::~HabitManagerList() {
    // Mirrors startNameEdit: the filter sits on the application only while a name is being edited.
    if (editingName_) qApp->removeEventFilter(this);
}

void HabitManagerList::measure() {
    const AppLocalizations& l = l10n();
    if (!metrics_) metrics_ = std::make_unique<Metrics>();
    // Cached rectangles contain the old sizes and must go before new ones are measured.
    geometry_.clear();
    Metrics& m = *metrics_;
    m.name = zp::fontOf(sansFamilies(), 14);
    m.freq = zp::fontOf(monoFamilies(), 10.5);
    m.progress = zp::fontOf(monoFamilies(), 11);
    m.button = zp::fontOf(sansFamilies(), 13);
    const QFontMetrics nameFm(m.name), freqFm(m.freq), buttonFm(m.button), progressFm(m.progress);
    m.nameH = nameFm.height() + 2;
    m.freqH = freqFm.height() + 2;
    m.buttonH = buttonFm.height() + 10;
    // The tallest of texts, button and bin decides. With nameH 20 and freqH 15 the texts need 4 +
    // 20 + 2 + 15 + 4 = 45, more than the bin's 28 + 8 = 36.
    m.rowH = std::max({padY + m.nameH + cellGap + m.freqH + padY, m.buttonH + 2 * padY, deleteSide + 2 * padY});
    // Button widths follow the translated labels, which is why a language change has to measure
    // again.
    m.checkinW = buttonFm.horizontalAdvance(l.habitCheckin()) + 2 * buttonPadX;
    m.undoW = buttonFm.horizontalAdvance(l.habitUndo()) + 2 * buttonPadX;
    m.progressMinW = progressFm.horizontalAdvance(QStringLiteral("0/1 d"));
}

// ---- rows

void HabitManagerList::setHabits(std::vector<HabitData> habits, const std::string& today) {
    habits_ = std::move(habits);
    today_ = today;
    index_.clear();
    // Ids are expected to be unique: with a duplicate, the later row would take over the index
    // entry.
    for (int i = 0; i < static_cast<int>(habits_.size()); ++i) index_[habits_[static_cast<std::size_t>(i)].id] = i;
    // A row that left the list stops listening; one whose frequency changed listens anew when painted.
    for (auto it = followed_.begin(); it != followed_.end();) {
        // The query is built from the new rows and the new day, so habits_, today_ and index_ must
        // all be set before this loop.
        const int row = rowOf(it->first);
        if (row >= 0 && HabitProgressQuery::of(habits_[static_cast<std::size_t>(row)], today_) == it->second.first) {
            ++it;
            continue;
        }
        QObject::disconnect(it->second.second);
        // erase returns the next entry, so the loop must not advance the iterator itself here.
        it = followed_.erase(it);
    }
    // An editor whose habit is gone closes without committing. This comes before relayout, which
    // hides the editor widgets according to these flags.
    if (!editedId_.empty() && !hasRow(editedId_)) closeEditors();
    if (currentId_ && !hasRow(*currentId_)) currentId_.reset();
    // Press and hover hold row numbers, which may mean another habit after a reload.
    pressed_ = Hit{};
    forgetHover();
    relayout();
}

// Returns a copy, so a caller can keep it while the list is reloaded.
std::optional<HabitData> HabitManagerList::habit(const std::string& id) const {
    const int row = rowOf(id);
    if (row < 0) return std::nullopt;
    return habits_[static_cast<std::size_t>(row)];
}

// Gives -1 for an unknown id. rowRectAt, cellRectAt and textAt accept that and return something
// empty, so the lookups by id need no check of their own.
int HabitManagerList::rowOf(const std::string& id) const {
    auto it = index_.find(id);
    return it == index_.end() ? -1 : it->second;
}

// Reading a row's progress also subscribes to it, so a row that is neither painted nor asked for
// gets no listener. The row must be valid; it is not checked here.
std::optional<HabitProgress> HabitManagerList::progressAt(int row) const {
    const HabitData& h = habits_[static_cast<std::size_t>(row)];
    const HabitProgressQuery query = HabitProgressQuery::of(h, today_);
    const auto& provider = habitProgressProvider(query);
    auto it = followed_.find(h.id);
    if (it == followed_.end() || it->second.first != query) {
        // The old connection is cut before its entry is overwritten, or it would go on repainting
        // the row for a query no longer shown.
        if (it != followed_.end()) QObject::disconnect(it->second.second);
        auto* self = const_cast<HabitManagerList*>(this);
        // The listener keeps the id and not the row number, because the habit may stand elsewhere
        // by the time progress changes.
        const std::string id = h.id;
        followed_[id] = {query, container_.listen(provider, self, [self, id] { self->repaintRow(id); })};
    }
    const auto value = container_.read(provider);
    // Until there is data the row is painted without progress text and without Undo.
    if (!value.hasData()) return std::nullopt;
    return value.value();
}

// One check-in is enough: the count is compared with zero, not with the habit's target. An unknown
// habit or progress without data counts as not done.
bool HabitManagerList::isDone(const std::string& id) const {
    const int row = rowOf(id);
    if (row < 0) return false;
    const auto p = progressAt(row);
    return p && p->count > 0;
}

void HabitManagerList::repaintRow(const std::string& id) {
    const int row = rowOf(id);
    if (row < 0) return;
    // New progress can add or remove Undo and shift the cells beside it, so the hovered cell may
    // no longer be the one under the pointer.
    if (hovered().row == row) forgetHover();
    // The cache is empty between a relayout and the next geometry request, hence the bounds check.
    // Other rows keep their rectangles, as a row's height doesn't depend on progress.
    if (row < static_cast<int>(geometry_.size())) geometry_[static_cast<std::size_t>(row)].reset();
    update(rowRectAt(row));
}

void HabitManagerList::relayout() {
    geometry_.clear();
    // tops_ holds one entry more than there are rows. Three rows of 45 px give 0, 45, 90, 135,
    // where the last entry is the total height.
    tops_.assign(1, 0);
    const Metrics& m = *metrics_;
    const int width = editorWidth();
    for (const HabitData& h : habits_) {
        int height = m.rowH;
        if (h.id == editedId_ && editingName_ && nameEdit_)
            height = std::max(height, padY + nameEdit_->sizeHint().height() + cellGap + m.freqH + padY);
        if (h.id == editedId_ && editingFrequency_ && freqEditor_) {
            QLayout* layout = freqEditor_->layout();
            // Activating first brings the form's layout up to date with parts just shown or
            // hidden, such as the error line.
            layout->activate();
            // A layout whose height depends on its width is asked for the same width that
            // placeEditors will give the form.
            const int extra = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                          : layout->totalSizeHint().height();
            height += extra + 4;
        }
        tops_.push_back(tops_.back() + height);
    }
    // Needs the finished tops_, since the editors take their position from the row rectangles.
    placeEditors();
    updateGeometry();
    // A new height is passed up at once, as showing a widget does: a page in a scroll area
    // must grow with its rows.
    for (QWidget* w = parentWidget(); w && w->isVisible() && w->layout(); w = w->parentWidget()) {
        // Goes from the inside out, so each parent's layout sees the updated size of the one below
        // it. The walk ends at the window, or earlier at a parent that is hidden or has no layout.
        w->layout()->invalidate();
        w->layout()->activate();
        if (w->isWindow()) break;
    }
    update();
}

// Room for Undo is kept even while it is hidden, so a check-in doesn't change the form's width. At
// 600 px with progress 40, Check in 70 and Undo 50, the reserve is 10 + 40 + 6 + 70 + 50 + 28 =
// 204, which leaves 396.
int HabitManagerList::editorWidth() const {
    const Metrics& m = *metrics_;
    const int reserve = gapProgress + m.progressMinW + gapButtons + m.checkinW + m.undoW + deleteSide;
    return std::max(120, width() - reserve);
}

// tops_ always has its leading 0, so back() is valid for an empty list and gives a height of 0.
QSize HabitManagerList::sizeHint() const { return {600, tops_.back()}; }
QSize HabitManagerList::minimumSizeHint() const { return {0, tops_.back()}; }

QRect HabitManagerList::rowRectAt(int row) const {
    // A row needs its own top and the next one, hence row + 1. The null rectangle for a missing
    // row makes the update calls built on it do nothing.
    if (row < 0 || row + 1 >= static_cast<int>(tops_.size())) return {};
    return QRect(0, tops_[static_cast<std::size_t>(row)], width(),
                 tops_[static_cast<std::size_t>(row) + 1] - tops_[static_cast<std::size_t>(row)]);
}

QRect HabitManagerList::paintedRowRect(int row) const { return rowRectAt(row); }

QRect HabitManagerList::rowRect(const std::string& id) const { return rowRectAt(rowOf(id)); }

// A row's parts depend on its progress (Undo shows, the progress text's width), so they are
// worked out once and kept until the row's progress, the rows or the sizes change.
const HabitManagerList::RowGeometry& HabitManagerList::geometryAt(int row) const {
    // Clearing geometry_ is how other methods invalidate it: the sizes then differ and each slot
    // starts out empty again. The returned reference lasts only until the next such change.
    if (geometry_.size() != habits_.size()) geometry_.assign(habits_.size(), std::nullopt);
    auto& slot = geometry_[static_cast<std::size_t>(row)];
    if (slot) return *slot;
    RowGeometry g;
    const QRect box = rowRectAt(row);
    const Metrics& m = *metrics_;
    g.progress = progressAt(row);
    const bool done = g.progress && g.progress->count > 0;
    if (g.progress) g.progressText = habitProgressLabel(l10n(), *g.progress);
    // The buttons and the progress sit in the first line's band, right-aligned.
    const int mid = box.top() + m.rowH / 2;
    // QRect::right() is the last pixel inside, so one more gives the outer edge. From there right
    // walks leftwards: in a 600 px row with Undo 50, Check in 70 and progress 40, the bin starts
    // at 572, Undo at 522, Check in at 452 and progress at 406, leaving 396 for the texts.
    int right = box.right() + 1;
    g.remove = QRect(right - deleteSide, mid - deleteSide / 2, deleteSide, deleteSide);
    right -= deleteSide;
    if (done) {
        g.undo = QRect(right - m.undoW, mid - m.buttonH / 2, m.undoW, m.buttonH);
        right -= m.undoW;
    }
    g.checkin = QRect(right - m.checkinW, mid - m.buttonH / 2, m.checkinW, m.buttonH);
    right -= m.checkinW + gapButtons;
    // A text longer than the minimum widens the column to the left and takes the space from this
    // row's name and frequency.
    const int progressW = std::max(m.progressMinW, QFontMetrics(m.progress).horizontalAdvance(g.progressText));
    g.progressBox = QRect(right - progressW, mid - m.nameH / 2, progressW, m.nameH);
    right -= progressW + gapProgress;
    // In a very narrow list the texts shrink to zero width and never to a negative one.
    const int textW = std::max(0, right - box.left());
    const bool editingName = editingName_ && habits_[static_cast<std::size_t>(row)].id == editedId_ && nameEdit_;
    const int nameH = editingName ? std::max(m.nameH, nameEdit_->sizeHint().height()) : m.nameH;
    // An open field can be taller than the painted name, so it hangs from the row's top padding.
    // Otherwise both text lines are centred together in the first band.
    const int nameTop = editingName ? box.top() + padY : mid - (m.nameH + cellGap + m.freqH) / 2;
    g.name = QRect(box.left(), nameTop, textW, nameH);
    g.frequency = QRect(box.left(), nameTop + nameH + cellGap, textW, m.freqH);
    slot = std::move(g);
    return *slot;
}

QRect HabitManagerList::cellRectAt(int row, HabitCell cell) const {
    if (row < 0 || row >= paintedRowCount()) return {};
    const RowGeometry& g = geometryAt(row);
    switch (cell) {
    case HabitCell::name: return g.name;
    case HabitCell::frequency: return g.frequency;
    case HabitCell::progress: return g.progressBox;
    case HabitCell::checkin: return g.checkin;
    // Null while the habit isn't done. The other methods use exactly this as the test for whether
    // Undo exists.
    case HabitCell::undo: return g.undo;
    case HabitCell::remove: return g.remove;
    }
    return {};
}

QRect HabitManagerList::cellRect(const std::string& id, HabitCell cell) const { return cellRectAt(rowOf(id), cell); }

QString HabitManagerList::textAt(int row, HabitCell cell) const {
    // Only a missing row is caught here; a row past the end must be excluded by the caller.
    if (row < 0) return {};
    const AppLocalizations& l = l10n();
    const HabitData& h = habits_[static_cast<std::size_t>(row)];
    switch (cell) {
    case HabitCell::name: return QString::fromStdString(h.name);
    case HabitCell::frequency: return habit_frequency::frequencyLabel(l, h.frequencyUnit, h.frequencyTimes);
    case HabitCell::progress: return geometryAt(row).progressText;
    case HabitCell::checkin: return l.habitCheckin();
    case HabitCell::undo: return cellRectAt(row, HabitCell::undo).isNull() ? QString() : l.habitUndo();
    case HabitCell::remove: return l.habitDelete();
    }
    return {};
}

QString HabitManagerList::cellText(const std::string& id, HabitCell cell) const { return textAt(rowOf(id), cell); }

QString HabitManagerList::paintedRowName(int row) const {
    if (row < 0 || row >= paintedRowCount()) return {};
    return l10n().habitManagerRowName(textAt(row, HabitCell::name), textAt(row, HabitCell::frequency),
                                                   textAt(row, HabitCell::progress),
                                                   !cellRectAt(row, HabitCell::undo).isNull());
}

int HabitManagerList::paintedCurrentRow() const { return currentId_ ? rowOf(*currentId_) : -1; }

// The order is left to right on screen, and moveCurrent steps through it by index. Progress is
// left out because it has no action, so it is neither a pointer nor a keyboard target.
std::vector<HabitCell> HabitManagerList::cellsAt(int row) const {
    std::vector<HabitCell> cells{HabitCell::name, HabitCell::frequency, HabitCell::checkin};
    if (!cellRectAt(row, HabitCell::undo).isNull()) cells.push_back(HabitCell::undo);
    cells.push_back(HabitCell::remove);
    return cells;
}

int HabitManagerList::rowAt(QPoint pos) const {
    // The first top greater than y belongs to the row after the wanted one. With tops 0, 45, 90, y
    // = 44 gives row 0 and y = 45 gives row 1, while y = 90 gives 2, past the last row, and so -1.
    auto it = std::upper_bound(tops_.begin(), tops_.end(), pos.y());
    const int row = static_cast<int>(it - tops_.begin()) - 1;
    return row < 0 || row >= paintedRowCount() ? -1 : row;
}

int HabitManagerList::partAt(int row, QPoint pos) const {
    const Hit hit = hitAt(pos);
    // Cells are shifted up by one so that 0 can mean inside the row but on no cell. cellHit undoes
    // the shift.
    return hit.row == row && hit.cell ? static_cast<int>(*hit.cell) + 1 : 0;
}

HabitManagerList::Hit HabitManagerList::cellHit(PaintedHit hit) {
    if (!hit.valid()) return {};
    return {hit.row, hit.part > 0 ? std::optional<HabitCell>(static_cast<HabitCell>(hit.part - 1)) : std::nullopt};
}

HabitManagerList::Hit HabitManagerList::hitAt(const QPoint& pos) const {
    const int row = rowAt(pos);
    if (row < 0) return {};
    for (HabitCell cell : cellsAt(row)) {
        // A cell under an open editor is no target: starting the edit again would replace the
        // typed text with the stored one.
        if (editingName(habits_[static_cast<std::size_t>(row)].id) && cell == HabitCell::name) continue;
        if (editingFrequency(habits_[static_cast<std::size_t>(row)].id) && cell == HabitCell::frequency) continue;
        if (cellRectAt(row, cell).contains(pos)) return {row, cell};
    }
    return {row, std::nullopt};
}

// ---- painting

void HabitManagerList::paintEvent(QPaintEvent* event) {
    const ThemeTokens& t = ThemeTokens::of(this);
    const Metrics& m = *metrics_;
    // A list taller than its window is cut by its parents even where no scroll area does it.
    const QRect exposed = event->rect() & visibleRegion().boundingRect();
    if (exposed.isEmpty()) return;
    QPainter p(this);
    // Only the rows in the exposed band: their progress is read here for the first time.
    auto first = std::upper_bound(tops_.begin(), tops_.end(), exposed.top());
    // One step back from the first top below the exposed edge is the row that edge cuts. With tops
    // 0, 45, 90 and an edge at 50 that is row 1.
    const int from = std::max(0, static_cast<int>(first - tops_.begin()) - 1);
    // The frame around the current cell shows only while the list has focus; -1 matches no row.
    const int current = hasFocus() ? paintedCurrentRow() : -1;
    const Hit hovered = hoveredCell();
    for (int row = from; row < paintedRowCount() && tops_[static_cast<std::size_t>(row)] <= exposed.bottom(); ++row) {
        const HabitData& h = habits_[static_cast<std::size_t>(row)];
        const RowGeometry& g = geometryAt(row);
        const auto& progress = g.progress;
        const bool done = progress && progress->count > 0;
        auto washed = [&](HabitCell cell) { return hovered == Hit{row, cell}; };
        auto wash = [&](const QRect& r) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(t.sunken);
            p.drawRoundedRect(QRectF(r), 4, 4);
            p.restore();
        };
        if (!editingName(h.id)) {
            const QRect r = cellRectAt(row, HabitCell::name);
            p.setFont(m.name);
            p.setPen(t.ink);
            const QFontMetrics fm(m.name);
            const QString text = fm.elidedText(QString::fromStdString(h.name), Qt::ElideRight, r.width());
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
            // Struck through by hand: the font's own strike-out skips glyphs from fallback faces (Chinese).
            if (done) {
                // Rebuilds the baseline that vertical centring gives the text. In a 20 px cell
                // with font height 18 and ascent 14 it is 1 + 14 = 15, and a strike-out position
                // of 5 puts the line at 10.
                const int baseline = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
                const int y = baseline - fm.strikeOutPos();
                // The line ends with the elided text instead of the cell, and is at least 1 px
                // thick when the font reports less.
                p.fillRect(QRect(r.left(), y, std::min(r.width(), fm.horizontalAdvance(text)), std::max(1, fm.lineWidth())),
                           t.ink);
            }
        }
        if (!editingFrequency(h.id)) {
            const QRect r = cellRectAt(row, HabitCell::frequency);
            p.setFont(m.freq);
            p.setPen(t.meta);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, textAt(row, HabitCell::frequency));
        }
        if (progress) {
            p.setFont(m.progress);
            p.setPen(done ? t.accentLine : t.meta);
            p.drawText(g.progressBox, Qt::AlignRight | Qt::AlignVCenter, g.progressText);
        }
        p.setFont(m.button);
        for (HabitCell cell : {HabitCell::checkin, HabitCell::undo}) {
            const QRect r = cellRectAt(row, cell);
            if (r.isNull()) continue;
            if (washed(cell)) wash(r);
            p.setPen(t.accentInk);
            p.drawText(r, Qt::AlignCenter, textAt(row, cell));
        }
        const QRect bin = cellRectAt(row, HabitCell::remove);
        if (washed(HabitCell::remove)) wash(bin);
        paintBin(p, QRectF(bin), t.ink2);
        if (row == current) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(t.accentLine, 1.5));
            p.setBrush(Qt::NoBrush);
            // Inset by half the 1.5 px pen, so the whole stroke stays inside the cell and is
            // covered by a repaint of its row.
            p.drawRoundedRect(QRectF(cellRectAt(row, currentCell_)).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
            p.restore();
        }
    }
}

// ---- pointer

void HabitManagerList::hoverChanged(PaintedHit before, PaintedHit now) {
    // Only the cells wash on hover: the rest of the row stays as it is.
    const Hit was = cellHit(before), is = cellHit(now);
    // The earlier hit may come from a longer list, so its row is checked before its rectangle is
    // asked for.
    for (const Hit& h : {was, is})
        if (h.row >= 0 && h.row < paintedRowCount() && h.cell) update(cellRectAt(h.row, *h.cell));
    if (is.cell && *is.cell != HabitCell::progress) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
}

void HabitManagerList::mousePressEvent(QMouseEvent* event) {
    // Another mouse button leaves an empty hit, so its release activates nothing.
    pressed_ = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : Hit{};
    if (pressed_.cell && *pressed_.cell != HabitCell::progress) {
        setCurrent(habits_[static_cast<std::size_t>(pressed_.row)].id, *pressed_.cell);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void HabitManagerList::mouseReleaseEvent(QMouseEvent* event) {
    // Copied and cleared before acting, because the action may reload the list. It runs only when
    // the release falls on the cell that was pressed, so sliding off the cell cancels it.
    const Hit pressed = pressed_;
    pressed_ = Hit{};
    if (event->button() == Qt::LeftButton && pressed.cell && hitAt(event->position().toPoint()) == pressed) {
        event->accept();
        activate(pressed.row, *pressed.cell);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool HabitManagerList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitAt(help->pos());
        if (hit.cell == HabitCell::remove) {
            // The bin is the one target painted without text. Passing its rectangle takes the tip
            // away once the pointer leaves it.
            QToolTip::showText(help->globalPos(), textAt(hit.row, HabitCell::remove), this,
                               cellRectAt(hit.row, HabitCell::remove));
        } else {
            QToolTip::hideText();
            // Ignoring the event hands it on, so a parent can still show its own tip.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

// The common end of mouse and keyboard input. The row must be treated as stale once it returns.
void HabitManagerList::activate(int row, HabitCell cell) {
    if (row < 0 || row >= paintedRowCount()) return;
    // The action may reload the list: it runs from a copy of the id.
    const std::string id = habits_[static_cast<std::size_t>(row)].id;
    switch (cell) {
    case HabitCell::name: startNameEdit(id); break;
    case HabitCell::frequency: startFreqEdit(id); break;
    // The flag tells the two buttons apart: false checks in, true takes a check-in back.
    case HabitCell::checkin: callbacks_.onCheckin(id, false); break;
    case HabitCell::undo: callbacks_.onCheckin(id, true); break;
    case HabitCell::remove: callbacks_.onDelete(id); break;
    case HabitCell::progress: break;
    }
}

// ---- keyboard

void HabitManagerList::setCurrent(const std::string& id, HabitCell cell) {
    const int before = paintedCurrentRow();
    currentId_ = id;
    currentCell_ = cell;
    if (before >= 0) update(rowRectAt(before));
    const int row = rowOf(id);
    update(rowRectAt(row));
    // Without focus nothing is announced here; focusInEvent does it when focus arrives.
    if (hasFocus()) notifyPaintedRowFocus(this, row);
}

// Movement stops at the ends and doesn't wrap. A call with (0, 0) moves nothing but selects a row
// if there is none, brings the cell back to one the row has, and scrolls to it.
void HabitManagerList::moveCurrent(int rows, int cells) {
    if (habits_.empty()) return;
    int row = paintedCurrentRow();
    HabitCell cell = currentCell_;
    if (row < 0) {
        row = 0;
    } else {
        row = std::clamp(row + rows, 0, paintedRowCount() - 1);
    }
    std::vector<HabitCell> available = cellsAt(row);
    auto at = std::find(available.begin(), available.end(), cell);
    // Rows differ in whether they have Undo. Moving down from Undo to a row without it lands on
    // Check in, index 2, before the sideways step is added.
    int i = at == available.end() ? static_cast<int>(std::find(available.begin(), available.end(), HabitCell::checkin) -
                                                     available.begin())
                                  : static_cast<int>(at - available.begin());
    i = std::clamp(i + cells, 0, static_cast<int>(available.size()) - 1);
    setCurrent(habits_[static_cast<std::size_t>(row)].id, available[static_cast<std::size_t>(i)]);
    showCurrent();
}

// A list taller than the screen stands in the page's scroll area: bring the row into view.
void HabitManagerList::showCurrent() {
    const QRect r = rowRectAt(paintedCurrentRow());
    if (r.isNull()) return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scroll->widget()) {
            // The centre with a margin of half the height plus 8 makes the whole row visible with
            // some space around it: a 45 px row asks for 22 + 8 = 30 px above and below. Only the
            // nearest scroll area is moved.
            const QPoint at = mapTo(scroll->widget(), r.center());
            scroll->ensureVisible(at.x(), at.y(), 0, r.height() / 2 + 8);
            return;
        }
}

void HabitManagerList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up: moveCurrent(-1, 0); break;
    case Qt::Key_Down: moveCurrent(1, 0); break;
    case Qt::Key_Left: moveCurrent(0, -1); break;
    case Qt::Key_Right: moveCurrent(0, 1); break;
    case Qt::Key_Home:
        // setCurrent keeps the column even if this row lacks that cell; moveCurrent(0, 0) then
        // corrects the cell and scrolls.
        if (!habits_.empty()) setCurrent(habits_.front().id, currentCell_), moveCurrent(0, 0);
        break;
    case Qt::Key_End:
        if (!habits_.empty()) setCurrent(habits_.back().id, currentCell_), moveCurrent(0, 0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const int row = paintedCurrentRow();
        // With nothing selected yet, the first press only selects and triggers no action.
        if (row < 0) {
            moveCurrent(0, 0);
            break;
        }
        // Undo goes once the count is back at zero: the keyboard falls back to Check in.
        const HabitCell cell = currentCell_;
        activate(row, cell);
        // The action may have reloaded the list or removed the habit, so it is looked up again by
        // id.
        if (currentId_ && hasRow(*currentId_)) moveCurrent(0, 0);
        break;
    }
    // Returns without accepting, so that a key not used here can travel on to the parents.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void HabitManagerList::focusInEvent(QFocusEvent* event) {
    // The first focus selects the first habit, so the arrow keys have a visible starting point.
    if (!currentId_ && !habits_.empty()) currentId_ = habits_.front().id;
    update(rowRectAt(paintedCurrentRow()));
    notifyPaintedRowFocus(this, paintedCurrentRow());
    QWidget::focusInEvent(event);
}

void HabitManagerList::focusOutEvent(QFocusEvent* event) {
    update(rowRectAt(paintedCurrentRow()));
    QWidget::focusOutEvent(event);
}

// ---- theme, language, size

void HabitManagerList::changeEvent(QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::LanguageChange || type == QEvent::PaletteChange || type == QEvent::FontChange ||
        type == QEvent::StyleChange) {
        // Sizes come first, then the editors' fonts and colours, and the layout last, since it
        // reads the size hints of both.
        measure();
        styleEditors();
        if (type == QEvent::LanguageChange) syncFreqEditor();
        relayout();
    }
    QWidget::changeEvent(event);
}

void HabitManagerList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A change of height alone, such as the one that follows relayout, moves none of the parts.
    if (event->oldSize().width() == width()) return;
    // The parts are right-aligned; the heights change only with an open editor.
    geometry_.clear();
    if (!editedId_.empty()) relayout();
}

// ---- editors

void HabitManagerList::placeEditors() {
    // Runs from relayout once tops_ is complete. It also hides editors: a closed state or a
    // vanished habit gives shown = false.
    const int row = editedId_.empty() ? -1 : rowOf(editedId_);
    if (nameEdit_) {
        const bool shown = editingName_ && row >= 0;
        if (shown) nameEdit_->setGeometry(cellRectAt(row, HabitCell::name));
        nameEdit_->setVisible(shown);
    }
    if (freqEditor_) {
        // The form is built for one habit, so one left over from another row stays hidden.
        const bool shown = editingFrequency_ && row >= 0 && freqEditorId_ == editedId_;
        if (shown) {
            const QRect freq = cellRectAt(row, HabitCell::frequency);
            const QRect box = rowRectAt(row);
            // The form takes the place of the frequency line and fills the extra height that
            // relayout added below it, down to the bottom padding.
            freqEditor_->setGeometry(box.left(), freq.top() + 4, editorWidth(), box.bottom() - freq.top() - 4 - padY);
        }
        freqEditor_->setVisible(shown);
    }
}

void HabitManagerList::styleEditors() {
    const ThemeTokens& t = ThemeTokens::of(this);
    // The editors are created on first use, so each pointer may still be null when the theme
    // changes.
    if (nameEdit_) nameEdit_->setFont(metrics_->name);
    if (freqSave_) setRole(freqSave_, QPalette::ButtonText, t.accentInk);
    if (freqError_) setRole(freqError_, QPalette::WindowText, t.accentInk);
}

// Resets the state only. The caller must lay out afterwards to hide the widgets and shrink the
// row, and must copy editedId_ beforehand if it still needs it.
void HabitManagerList::closeEditors() {
    if (editingName_) qApp->removeEventFilter(this);
    editingName_ = false;
    editingFrequency_ = false;
    editedId_.clear();
}

void HabitManagerList::startNameEdit(const std::string& id) {
    const auto h = habit(id);
    if (!h) return;
    if (!nameEdit_) {
        // One field for whichever row is renamed.
        nameEdit_ = new QLineEdit(this);
        // This filter catches Escape and Enter in the field itself; the one on the application
        // catches presses elsewhere.
        nameEdit_->installEventFilter(this);
        nameEdit_->hide();
        styleEditors();
    }
    nameEdit_->setObjectName(QStringLiteral("habit-manager-name-edit-") + QString::fromStdString(id));
    nameEdit_->setText(QString::fromStdString(h->name));
    // Going from one name straight to another finds the filter already in place.
    if (!editingName_) qApp->installEventFilter(this);
    editedId_ = id;
    editingName_ = true;
    // At most one editor is open: starting a rename drops an open frequency form without saving
    // it.
    editingFrequency_ = false;
    // Shows and places the field. It must come before the focus request, which skips a hidden
    // widget.
    relayout();
    focusSoon(nameEdit_);
}

void HabitManagerList::commitName() {
    if (!editingName_) return;
    const QString text = nameEdit_->text().trimmed();
    // A blank name is never sent on; it counts as cancelling and the stored name stays.
    if (text.isEmpty()) {
        cancelNameEdit();
        return;
    }
    const std::string id = editedId_;
    // The callback may reload or even destroy the list, so the id is copied and this pointer is
    // tested before any member is touched.
    QPointer<HabitManagerList> self(this);
    const bool ok = callbacks_.onRename(id, text);
    // A refused rename leaves the field open with the typed text. If the callback already closed
    // the editor or moved it to another habit, that newer state is left alone.
    if (!self || !ok || !editingName(id)) return;
    // Read before relayout, because hiding the field takes its focus away. Focus returns to the
    // list only if the field had it, so focus that has already moved elsewhere stays there.
    const bool hadFocus = nameEdit_->hasFocus();
    closeEditors();
    relayout();
    if (hadFocus) setFocus(Qt::OtherFocusReason);
}

void HabitManagerList::cancelNameEdit() {
    if (!editingName_) return;
    // Puts the stored name back in the field, if the habit still exists.
    if (const auto h = habit(editedId_)) nameEdit_->setText(QString::fromStdString(h->name));
    const bool hadFocus = nameEdit_->hasFocus();
    closeEditors();
    relayout();
    if (hadFocus) setFocus(Qt::OtherFocusReason);
}

void HabitManagerList::makeFreqEditor() {
    // The object names carry the habit's id, so the form is reused for the same habit and rebuilt
    // for another.
    if (freqEditor_ && freqEditorId_ == editedId_) return;
    if (freqEditor_) {
        freqEditor_->hide();
        // Hidden at once but deleted from the event loop, so an event still being handled doesn't
        // lose its widget.
        freqEditor_->deleteLater();
    }
    const AppLocalizations& l = l10n();
    const QString id = QString::fromStdString(editedId_);
    freqEditorId_ = editedId_;
    freqEditor_ = new QWidget(this);
    freqEditor_->setObjectName(QStringLiteral("habit-manager-freq-editor-") + id);
    auto* fe = new QVBoxLayout(freqEditor_);
    fe->setContentsMargins(0, 0, 0, 0);
    fe->setSpacing(4);
    std::vector<ChipOption> options;
    for (auto unit : {std::optional<HabitFrequencyUnit>(), std::optional(HabitFrequencyUnit::day),
                      std::optional(HabitFrequencyUnit::week), std::optional(HabitFrequencyUnit::month)})
        options.push_back({habit_frequency::codeOf(unit), habit_frequency::unitLabel(l, unit)});
    units_ = new ChipRow(options, {}, false,
                         [this](const QSet<QString>& picked) {
                             // An empty selection is ignored, so the last chosen unit stays in
                             // force. The chip for no unit has a code of its own and arrives here
                             // as a normal choice.
                             if (!picked.isEmpty()) chooseUnit(habit_frequency::unitOf(*picked.begin()));
                         },
                         freqEditor_);
    units_->setObjectName(QStringLiteral("habit-manager-freq-edit-") + id);
    for (const auto& o : options)
        units_->chip(o.value)->setObjectName(QStringLiteral("habit-manager-freq-unit-") + o.value + "-" + id);
    fe->addWidget(units_);
    auto* timesRow = new QHBoxLayout;
    timesEdit_ = new QLineEdit(freqEditor_);
    timesEdit_->setObjectName(QStringLiteral("habit-manager-freq-times-") + id);
    timesEdit_->setFixedWidth(120);
    timesEdit_->setFont(zp::fontOf(sansFamilies(), 12));
    timesEdit_->setInputMethodHints(Qt::ImhDigitsOnly);
    // Enter in the field and the Save button share one commit, and so one validation.
    connect(timesEdit_, &QLineEdit::returnPressed, this, [this] { commitFrequency(); });
    freqSave_ = new QPushButton(l.habitSave(), freqEditor_);
    freqSave_->setObjectName(QStringLiteral("habit-manager-freq-save-") + id);
    freqSave_->setFlat(true);
    freqSave_->setCursor(Qt::PointingHandCursor);
    connect(freqSave_, &QPushButton::clicked, this, [this] { commitFrequency(); });
    timesRow->addWidget(timesEdit_);
    timesRow->addSpacing(6);
    timesRow->addWidget(freqSave_);
    timesRow->addStretch();
    fe->addLayout(timesRow);
    freqError_ = new QLabel(freqEditor_);
    freqError_->setObjectName(QStringLiteral("habit-manager-freq-error-") + id);
    freqError_->setFont(zp::fontOf(sansFamilies(), 11));
    fe->addWidget(freqError_);
    styleEditors();
}

// Copies editUnit_ and frequencyError_ into the widgets; these members are the state and the chips
// and labels only mirror it. Parts may appear or vanish, so each caller lays out afterwards.
void HabitManagerList::syncFreqEditor() {
    if (!freqEditor_) return;
    const AppLocalizations& l = l10n();
    // Labels are built anew because a language change also comes through here with the form open.
    std::vector<ChipOption> options;
    for (auto unit : {std::optional<HabitFrequencyUnit>(), std::optional(HabitFrequencyUnit::day),
                      std::optional(HabitFrequencyUnit::week), std::optional(HabitFrequencyUnit::month)})
        options.push_back({habit_frequency::codeOf(unit), habit_frequency::unitLabel(l, unit)});
    units_->setLabels(options);
    freqSave_->setText(l.habitSave());
    units_->setSelected({habit_frequency::codeOf(editUnit_)});
    // A number of times means nothing without a unit, so the field hides with it.
    timesEdit_->setVisible(editUnit_.has_value());
    if (editUnit_) timesEdit_->setPlaceholderText(habit_frequency::timesFieldLabel(l, *editUnit_));
    freqError_->setText(frequencyError_);
    freqError_->setVisible(!frequencyError_.isEmpty());
}

void HabitManagerList::startFreqEdit(const std::string& id) {
    const auto h = habit(id);
    if (!h) return;
    // An open name field closes without committing.
    if (editingName_) qApp->removeEventFilter(this);
    editingName_ = false;
    // Has to be set before makeFreqEditor, which compares it with the existing form's id and
    // builds the object names from it.
    editedId_ = id;
    makeFreqEditor();
    editUnit_ = fromCode<HabitFrequencyUnit>(h->frequencyUnit ? std::optional<std::string_view>(*h->frequencyUnit)
                                                              : std::nullopt);
    timesEdit_->setText(h->frequencyTimes ? QString::number(*h->frequencyTimes) : QString());
    editingFrequency_ = true;
    frequencyError_.clear();
    syncFreqEditor();
    relayout();
    // Without a unit the times field is hidden and there is nothing to focus.
    if (editUnit_) focusSoon(timesEdit_);
}

// Changes the open form only; nothing is saved until commitFrequency. A typed number survives a
// change of unit and is checked against the new limit on saving: 20 passes for a day (24) but not
// for a week (7).
void HabitManagerList::chooseUnit(std::optional<HabitFrequencyUnit> unit) {
    if (!editingFrequency_ || !freqEditor_) return;
    editUnit_ = unit;
    frequencyError_.clear();
    if (!unit) timesEdit_->clear();
    syncFreqEditor();
    relayout();
}

void HabitManagerList::commitFrequency() {
    if (!editingFrequency_ || !freqEditor_) return;
    // Stays empty without a unit, so choosing none saves neither a unit nor a number.
    std::optional<int> times;
    if (editUnit_) {
        times = habit_frequency::parseTimes(timesEdit_->text(), *editUnit_);
        if (!times) {
            // The form stays open with the typed text, and relayout makes the row taller for the
            // message.
            frequencyError_ = habit_frequency::timesError(l10n(), *editUnit_);
            syncFreqEditor();
            relayout();
            return;
        }
    }
    const std::string id = editedId_;
    // Guards against a reload or the list's destruction inside the callback, as in commitName. A
    // refusal leaves the form open.
    QPointer<HabitManagerList> self(this);
    const bool ok = callbacks_.onSetFrequency(id, editUnit_, times);
    if (!self || !ok || !editingFrequency(id)) return;
    closeEditors();
    relayout();
}

bool HabitManagerList::eventFilter(QObject* watched, QEvent* event) {
    if (nameEdit_ && watched == nameEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            cancelNameEdit();
            // Swallowed so that the key doesn't travel on to the list, where Enter would activate
            // the current cell again.
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitName();
            return true;
        }
    }
    // A press anywhere outside the open name field commits it.
    // The same press reaches the filter again for each parent it propagates to: one commit.
    if (editingName_ && event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && event != lastPress_) {
        auto* w = static_cast<QWidget*>(watched);
        // A press in another window, such as the field's own context menu, doesn't end the edit.
        if (w != nameEdit_ && !nameEdit_->isAncestorOf(w) && w->window() == window()) {
            // Stored before the commit, which may run callbacks that change the list. The pointer
            // is only compared, never dereferenced.
            lastPress_ = event;
            commitName();
        }
    }
    // The press isn't consumed, so the widget that was clicked still reacts to it after the name
    // is committed.
    return QWidget::eventFilter(watched, event);
}

} // namespace zp
