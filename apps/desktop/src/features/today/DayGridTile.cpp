/*
 * Shows one segment of an entry as a tile on the day grid and passes clicks, keys and drags on it
 * to the grid's controller. setSegment takes the segment and its rectangle, and for a head
 * refreshBody works out face_, the state and placing of tick, badge and title. paintEvent draws
 * that face from pictures the grid caches until the pointer or the focus arrives; then makeWidgets
 * creates real child widgets, and syncWidgets keeps them on the same face_. Hover and selection
 * live in the grid and are looked up by entry id, so the segments of one entry light up together.
 * A press is remembered in pressAt_ and becomes a tap, a double click or a drag.
 */
#include "apps/desktop/src/features/today/DayGridTile.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/FocusRing.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"
#include "apps/desktop/src/features/today/DayGrid.h"
#include "apps/desktop/src/features/today/DayGridDrag.h"
#include "apps/desktop/src/features/today/DayGridHandle.h"
#include "apps/desktop/src/features/today/DayGridPainters.h"
#include "apps/desktop/src/features/today/SlotHoverCard.h"
#include "core_domain/EnumTraits.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QDrag>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>

#include <cmath>

namespace zp {

DayGridArrow::DayGridArrow(DayGrid* grid, bool up, QWidget* parent) : QWidget(parent), grid_(grid), up_(up) {
    // The same 12 by 20 box that continueArrowPath draws in.
    setFixedSize(12, 20);
    // Clicks and hovering over the arrow must reach the tile beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DayGridArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, grid_->arrowPicture(up_, devicePixelRatioF()));
}

namespace {

// The 1.5 px ink ring over a selected tile; it takes no pointer.
class SelectionRing : public QWidget {
public:
    explicit SelectionRing(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ThemeTokens::of(this).ink, 1.5));
        // Inset by half the pen's width, so the 1.5 px stroke lies wholly inside the widget and is
        // not cut at its edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
};

} // namespace

DayGridTile::DayGridTile(DayGrid* grid, QWidget* parent)
    : QWidget(parent), grid_(grid), card_(new SlotHoverCard(this)), tapTimer_(makeUiTimer(this)) {
    // Without tracking, move events come just while a button is held, and the hover card could not
    // follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // Runs when a click on a selected head was not followed by a second one; mouseReleaseEvent
    // starts the timer and mouseDoubleClickEvent stops it.
    connect(tapTimer_, &UiTimer::timeout, this, [this] { grid_->controller().onTap(segment_.entry.id); });
}

// The ring is made the first time the tile is selected and afterwards hidden rather than deleted.
// Continuation segments take the selected fill but show no ring.
void DayGridTile::refreshSelection() {
    const bool selected = grid_->selectedId() == segment_.entry.id;
    bool raise = false;
    if (selected && !ring_) {
        ring_ = new SelectionRing(this);
        ring_->setObjectName(QStringLiteral("day-grid-selected-ring-") + QString::fromStdString(segment_.entry.id));
        raise = true;
    }
    if (ring_) {
        ring_->setGeometry(rect());
        const bool shown = selected && segment_.head;
        if (shown != ring_->isVisible()) ring_->setVisible(shown), raise = true;
        // A raise repaints the ring: only when it was made or shown.
        if (raise) ring_->raise();
    }
    // The fill follows the selection; a tile whose selection stayed keeps its pixels.
    if (selected != selectedShown_) {
        selectedShown_ = selected;
        update();
    }
}

QColor DayGridTile::fill() const {
    const auto& id = segment_.entry.id;
    return fillOfSlot(segment_.entry, ThemeTokens::of(this), grid_->hoveredId() == id, grid_->selectedId() == id);
}

namespace {

// Compares field by field. A field missing here would let setSegment and holds take a changed
// segment for the old one, and the tile would keep its old face.
bool sameSegment(const SlotSegment& a, const SlotSegment& b) {
    return std::tie(a.entry, a.row, a.rowStartMinute, a.startMinute, a.endMinute, a.col, a.span, a.lane, a.head,
                    a.overflow, a.up, a.down) == std::tie(b.entry, b.row, b.rowStartMinute, b.startMinute,
                                                           b.endMinute, b.col, b.span, b.lane, b.head, b.overflow,
                                                           b.up, b.down);
}

} // namespace

// Takes over a segment, lays the tile out and fills its hover card. The order matters: geometry
// comes before arrows, body and ring, because those are placed by the tile's new size.
void DayGridTile::setSegment(const SlotSegment& segment, const QRectF& rect, double gridWidth,
                             std::optional<double> titleLimit) {
    // A refresh hands every tile its segment again; only a tile whose face changed repaints.
    const bool fresh = objectName().isEmpty();
    // Must be compared before segment_ is overwritten below; the old rectangle and face are saved
    // for the same reason.
    const bool sameSeg = !fresh && sameSegment(segment, segment_);
    const QRectF rectBefore = rectF_;
    const Face faceBefore = face_;
    segment_ = segment;
    const QString id = QString::fromStdString(segment.entry.id);
    if (!sameSeg) {
        setObjectName(segment.head ? QStringLiteral("day-grid-entry-") + id
                                   : QStringLiteral("day-grid-entry-%1-seg-%2").arg(id).arg(segment.row));
        // Only the head takes the focus: by Tab or by a tap that selects it.
        setFocusPolicy(segment.head ? Qt::TabFocus : Qt::NoFocus);
        // A tile that was a head and now shows a continuation can no longer hold the focus, so its
        // ring goes.
        if (!segment.head) delete focusRing_.data();
    }
    const QSize sizeBefore = size();
    moveTo(rect);
    const bool arrowsChanged = refreshArrows();
    // Without a known grid width the title gets no limit and uses the row's own width.
    // Continuations carry no tick, badge or title, hence the empty face.
    if (segment.head) refreshBody(gridWidth > 0 ? titleLimit : std::nullopt);
    else face_ = Face();
    refreshSelection();
    // New arrows raise themselves, which would put them above the selection ring.
    if (arrowsChanged && ring_) ring_->raise();

    DayGridController& c = grid_->controller();
    const AppLocalizations& l = l10nOf(this);
    // Screen readers hear the title and the time.
    if (segment.head && !sameSeg)
        setAccessibleName(QString::fromStdString(segment.entry.title + " " + formatMinute(segment.entry.startMinute) +
                                                 "–" + formatMinute(segment.entry.endMinute)));
    // Null when the controller has no row for the entry; the card then shows no details or note,
    // and no level.
    const PlanItemData* row = c.rowOf(segment.entry.id);
    SlotHoverContent content;
    content.title = QString::fromStdString(segment.entry.title);
    content.startMinute = segment.entry.startMinute;
    content.endMinute = segment.entry.endMinute;
    content.details = row && !c.isMinimal() ? QString::fromStdString(row->detail) : QString();
    content.note = row ? QString::fromStdString(row->resultNote) : QString();
    content.stateLabel = stateLabelOfSlotKind(segment.entry.kind, l);
    content.levelLabel = levelLabelOf(row ? quadrantOfRow(*row) : std::nullopt, l);
    content.showNote = !c.isMinimal();
    content.progress = c.learningProgressLabel(segment.entry, l);
    card_->setContent(content);
    widthSeen_ = gridWidth;
    limitSeen_ = titleLimit;
    // A copy rather than the pointer, so holds can notice a row that was edited in place.
    if (row) rowSeen_ = *row;
    else rowSeen_.reset();
    // The new picture is asked for when the segment, the exact rectangle, the pixel size or the
    // face differs; hover and selection ask for theirs elsewhere.
    if (fresh || !sameSeg || rect != rectBefore || size() != sizeBefore || !(face_ == faceBefore)) update();
}

// True when the tile was last given exactly these values, so setting them again could be skipped.
// An empty object name means that setSegment never ran.
bool DayGridTile::holds(const SlotSegment& segment, const QRectF& rect, double gridWidth,
                        std::optional<double> titleLimit, const PlanItemData* row) const {
    if (objectName().isEmpty() || rect != rectF_ || gridWidth != widthSeen_ || titleLimit != limitSeen_) return false;
    // Both must have a row and the rows be equal, or neither may have one.
    if (row ? !rowSeen_ || !(*rowSeen_ == *row) : rowSeen_.has_value()) return false;
    return sameSegment(segment, segment_);
}

// Keeps the exact rectangle in rectF_ for comparisons and for the edge bars, while the widget gets
// whole pixels. Left and width are rounded separately: left 10.4 and width 20.4 give 10 and 20.
void DayGridTile::moveTo(const QRectF& rect) {
    rectF_ = rect;
    setGeometry(QRect(int(std::lround(rect.left())), int(std::lround(rect.top())),
                      std::max(0, int(std::lround(rect.width()))), std::max(0, int(std::lround(rect.height())))));
}

// Makes, moves or removes the two arrows to match the segment, and returns true if one was made or
// removed.
bool DayGridTile::refreshArrows() {
    const QString id = QString::fromStdString(segment_.entry.id);
    bool changed = false;
    auto sync = [&](QPointer<DayGridArrow>& arrow, bool wanted, bool up) {
        if (!wanted) {
            if (arrow) changed = true;
            // The QPointer turns null with the deletion, so a later call can make the arrow anew.
            delete arrow.data();
            return;
        }
        // The row is part of the name, so a tile that is handed another row has its arrows
        // renamed.
        const QString name = QStringLiteral("day-grid-continue-%1-%2-%3")
                                 .arg(up ? QStringLiteral("up") : QStringLiteral("down"), id)
                                 .arg(segment_.row);
        if (!arrow) {
            arrow = new DayGridArrow(grid_, up, this);
            arrow->show();
            changed = true;
        }
        if (arrow->objectName() != name) arrow->setObjectName(name);
        // Up sits 2 px from the left at the top, down 2 px from the right at the bottom. In a tile
        // of 100 by 40 the down arrow goes to (86, 20).
        arrow->move(up ? QPoint(2, 0) : QPoint(width() - 2 - 12, height() - 20));
        // Over the head's widgets, which stay lowered; a raise repaints, so only a new arrow.
        if (changed) arrow->raise();
    };
    sync(upArrow_, segment_.up, true);
    sync(downArrow_, segment_.down, false);
    return changed;
}

// Works out the head's face without touching a widget, so that paintEvent and syncWidgets place
// the same things at the same spots. It relies on moveTo having set the size already.
void DayGridTile::refreshBody(std::optional<double> titleLimit) {
    DayGridController& c = grid_->controller();
    const std::string id = segment_.entry.id;
    const PlanItemData* row = c.rowOf(id);
    const QString title = QString::fromStdString(segment_.entry.title);
    Face face;
    const std::optional<SourceTodoState> source = row ? c.sourceTodoOf(*row) : std::nullopt;
    // A source to-do decides the tick when there is one; the row's own status counts just without
    // it.
    face.done = source ? source->done : row && row->status == "done";
    face.active = !c.isFuture();
    if (source) {
        face.sourceTodo = source->todoId;
        face.sourceDone = source->done;
    }
    face.quadrant = row ? quadrantOfRow(*row) : std::nullopt;

    titleWidth_.reset();
    if (titleLimit) {
        // Room taken by the tick, the badge if there is one, the up arrow and a margin. With a
        // limit of 120, no badge and no arrow, 33 + 6 = 39 is reserved and 81 is left; with both,
        // 47 + 12 + 6 = 65 leaves 55.
        const double reserve = (face.quadrant ? 47 : 33) + (segment_.up ? 12 : 0) + 6;
        const double room = *titleLimit - reserve;
        // Eight pixels or less is too little for text: zero means no title, while an unset width
        // means no limit.
        titleWidth_ = room > 8 ? int(room) : 0;
    }
    const bool showTitle = !titleWidth_ || *titleWidth_ > 0;

    // A row 22 px high from 4 px in, at least 260 px wide and cut off at the face's edge rather
    // than squeezed: [12 after an up arrow] box 22, 5, [badge, 4], title, [12 before a down arrow].
    const QPoint origin(4, (height() - 22) / 2);
    const int rowWidth = std::max(260, width() - 8);
    int x = segment_.up ? 12 : 0;
    face.tick = QRect(origin + QPoint(x, 0), QSize(22, 22));
    x += 22 + 5;
    // Without a quadrant the title moves up to the tick, since x does not advance.
    if (face.quadrant) {
        const QSize badge = grid_->badgeSize();
        face.badge = QRect(origin + QPoint(x, (22 - badge.height()) / 2), badge);
        x += badge.width() + 4;
    }
    if (showTitle) {
        const QFont font = fontOf(sansFamilies(), 11);
        const QFontMetrics fm(font);
        const int w = titleWidth_ ? *titleWidth_ : std::max(0, rowWidth - x - (segment_.down ? 12 : 0));
        // One line, and a pixel below it: the title sits half a pixel high.
        const int h = std::min(22, fm.height() + 1);
        face.title = QRect(origin + QPoint(x, (22 - h) / 2), QSize(w, h));
        // Start-up syncs a day several times over; most keep the title and its room.
        const int room = titleWidth_ ? *titleWidth_ : 10000;
        // The font is compared as well, because the same text in the same room elides differently
        // in another font.
        if (title != elidedFrom_ || room != elidedRoom_ || font != elidedFont_) {
            elidedFrom_ = title;
            elidedRoom_ = room;
            elidedFont_ = font;
            elided_ = fm.elidedText(title, Qt::ElideRight, room);
        }
        face.text = elided_;
    }
    face_ = face;
    // An existing tick box means the child widgets were made and now do the drawing, so they have
    // to follow the new face.
    if (tick_) syncWidgets();
}

// Replaces the painted body of a head by real widgets, once. It runs when the pointer or focus
// arrives or when an accessor asks, so untouched tiles stay cheap. tick_ doubles as the mark that
// the widgets exist.
void DayGridTile::makeWidgets() {
    if (tick_ || !segment_.head) return;
    const QString title = QString::fromStdString(segment_.entry.title);
    tick_ = new LedgerCheckbox(false, {}, title, LedgerCheckboxShape::circle, this);
    title_ = new QLabel(this);
    title_->setObjectName(objectName() + QStringLiteral("-title"));
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(fontOf(sansFamilies(), 11));
    title_->setContentsMargins(0, 0, 0, 1);
    // Uses both the box and the label, so it has to come after they are made.
    syncWidgets();
    tick_->show();
    // The box comes right after its tile in the tab chain, as when it was made with it.
    setTabOrder(this, tick_);
    // paintEvent leaves the body out once tick_ is set; without a repaint the painted one would
    // remain under the widgets.
    update();
}

// Brings the widgets in line with face_. It needs the tick box and the label to exist; the badge
// it makes itself on first need.
void DayGridTile::syncWidgets() {
    const QString title = QString::fromStdString(segment_.entry.title);
    const std::string id = segment_.entry.id;
    tick_->setValue(face_.done);
    // The click handlers capture the grid pointer and copies of the ids, so they hold no reference
    // to the tile.
    DayGrid* grid = grid_;
    // Wired again only when what a click writes changed.
    const auto wiring = std::make_tuple(face_.active, face_.sourceTodo, face_.sourceDone, id);
    if (wired_ == wiring) {
    } else if (!face_.active) tick_->setOnChanged({});
    else if (face_.sourceTodo)
        tick_->setOnChanged([grid, todo = *face_.sourceTodo, done = face_.sourceDone](bool) {
            // Passes the state the to-do had when the handler was wired, which is why sourceDone
            // is part of the wiring.
            grid->controller().toggleSourceTodo(todo, done);
        });
    else tick_->setOnChanged([grid, id](bool) { grid->controller().toggleStatus(id); });
    wired_ = wiring;
    tick_->setGeometry(face_.tick);

    // Most entries have no quadrant; their tiles make no badge.
    bool made = !widgetsStacked_;
    if (face_.quadrant && !badge_) {
        badge_ = new PriorityHoverBubble(std::nullopt, title, {}, 10, {}, this);
        badge_->show();
        setTabOrder(tick_, badge_);
        made = true;
    }
    if (badge_) {
        badge_->setTitle(title);
        badge_->setQuadrant(face_.quadrant);
        // A badge whose entry lost its quadrant is hidden and kept for later use.
        badge_->setVisible(face_.quadrant.has_value());
        if (face_.quadrant) badge_->move(face_.badge.topLeft());
    }

    QPalette tp = title_->palette();
    // Setting a palette makes the label update itself, so it is done just when the theme's colour
    // differs.
    if (tp.color(QPalette::WindowText) != ThemeTokens::of(this).ink2) {
        tp.setColor(QPalette::WindowText, ThemeTokens::of(this).ink2);
        title_->setPalette(tp);
    }
    // refreshBody leaves the rectangle null when the title has no room.
    const bool showTitle = !face_.title.isNull();
    title_->setVisible(showTitle);
    if (showTitle) {
        title_->setGeometry(face_.title);
        title_->setText(face_.text);
    }
    // Under the arrows and the rings; a lower repaints, so only once they are made.
    if (!made) return;
    widgetsStacked_ = true;
    // Each lower goes beneath the one before, so the tick box ends up at the bottom, the badge
    // over it and the title on top.
    title_->lower();
    if (badge_) badge_->lower();
    tick_->lower();
}

LedgerCheckbox* DayGridTile::tickBox() {
    makeWidgets();
    return tick_;
}

// Still null after this when the entry has never had a quadrant.
PriorityHoverBubble* DayGridTile::badge() {
    makeWidgets();
    return badge_;
}

QLabel* DayGridTile::titleLabel() {
    makeWidgets();
    return title_;
}

// Draws the frame and fill in the tile's own coordinates, onto the tile or into a picture that
// look-alike tiles share. Anything new drawn here that differs between tiles must also enter the
// FaceKey in paintEvent, or one tile would show another's face.
void DayGridTile::paintFace(QPainter& p, const QSize& size, const QColor& fill, bool bars) const {
    const ThemeTokens& t = ThemeTokens::of(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    QPainterPath face;
    face.addRoundedRect(r, 4, 4);
    p.setClipPath(face);
    p.fillRect(r, fill);
    const QColor frame = frameOfSlot(segment_.entry.kind, t);
    p.fillRect(QRectF(0, 0, r.width(), 1), t.line);
    p.fillRect(QRectF(0, r.height() - 1, r.width(), 1), t.line);
    // The 2 px kind colour marks where the entry begins; a segment continued from above gets a
    // plain 1 px line instead.
    if (segment_.up) p.fillRect(QRectF(0, 0, 1, r.height()), t.line);
    else p.fillRect(QRectF(0, 0, 2, r.height()), frame);
    // The last segment of a split entry carries the kind colour on its right. An entry in a single
    // row has it on the left alone, and a middle segment on neither side.
    if (segment_.up && !segment_.down) p.fillRect(QRectF(r.width() - 2, 0, 2, r.height()), frame);
    else p.fillRect(QRectF(r.width() - 1, 0, 1, r.height()), t.line);
    p.setClipping(false);
    // The edge bars of the handles the entry has no widgets for.
    if (bars) {
        // The bars are given in the parent's coordinates, so the tile's rounded position is taken
        // off to land where the handles would sit.
        const QPointF origin = geometry().topLeft();
        if (!segment_.up) DayGridHandle::paintEdgeBar(p, true, rectF_, origin, false, t.ink);
        if (!segment_.down) DayGridHandle::paintEdgeBar(p, false, rectF_, origin, false, t.ink);
    }
}

void DayGridTile::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    const QColor fill = this->fill();
    // An entry whose handles are shown as widgets gets its bars from them. A segment continued on
    // both sides has no end to grip.
    const bool bars = (!segment_.up || !segment_.down) && !grid_->handlesShown(segment_.entry.id);
    // Tiles of one kind, length and state look alike: their face is drawn once, then copied.
    const QPoint origin = geometry().topLeft();
    // Rounding can place the bars a pixel apart in tiles of equal size, so their rectangles are
    // part of the key.
    const QRect start = bars ? DayGridHandle::edgeRect(true, rectF_).translated(-origin) : QRect();
    const QRect end = bars ? DayGridHandle::edgeRect(false, rectF_).translated(-origin) : QRect();
    const DayGrid::FaceKey key{width(),
                               height(),
                               start.x(),
                               start.y(),
                               start.height(),
                               end.x(),
                               end.y(),
                               end.height(),
                               qint64(fill.rgba64()),
                               int(segment_.entry.kind),
                               (segment_.up ? 1 : 0) | (segment_.down ? 2 : 0) | (bars ? 4 : 0),
                               std::lround(devicePixelRatioF() * 100),
                               start.width(),
                               end.width()};
    auto paint = [&](QPainter& into) { paintFace(into, size(), fill, bars); };
    // Null means there is no picture to copy, and the face is painted straight onto the tile.
    if (const QPixmap* face = grid_->facePicture(key, devicePixelRatioF(), paint)) {
        p.drawPixmap(0, 0, *face);
    } else {
        paint(p);
        // paintFace switched antialiasing on; off again, the body is drawn under the same settings
        // on both paths.
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    // Continuations have no body, and made widgets draw themselves.
    if (!segment_.head || tick_) return;
    // The same pictures the widgets would draw, from the grid's cache.
    const qreal dpr = devicePixelRatioF();
    p.drawPixmap(face_.tick.topLeft(), grid_->tickPicture(face_.done, face_.active, dpr));
    if (face_.quadrant) p.drawPixmap(face_.badge.topLeft(), grid_->badgePicture(*face_.quadrant, dpr));
    if (!face_.title.isNull()) {
        const QFont font = fontOf(sansFamilies(), 11);
        p.setFont(font);
        p.setPen(t.ink2);
        // Laid out once until the text or the font change, then placed as the label places it.
        if (titleText_.text() != face_.text || titleFont_ != font) {
            titleText_ = QStaticText(face_.text);
            titleText_.setTextFormat(Qt::PlainText);
            titleText_.setPerformanceHint(QStaticText::AggressiveCaching);
            titleText_.prepare(QTransform(), font);
            titleFont_ = font;
        }
        // Leaves out the bottom pixel, like the label's 1 px lower margin, so the title does not
        // jump when the label takes over.
        const QRect r = face_.title.adjusted(0, 0, 0, -1);
        // Without a title limit the text is elided at 10000 px, so it can run past its box and has
        // to be cut here.
        p.setClipRect(r);
        p.drawStaticText(QPointF(r.left(), r.top() + (r.height() - titleText_.size().height()) / 2), titleText_);
        p.setClipping(false);
    }
}

QPointF DayGridTile::pointerInWindow(const QPointF& local) const { return mapTo(window(), local.toPoint()); }

void DayGridTile::enterEvent(QEnterEvent* event) {
    // Made on arrival, so that the box and badge are there to take the pointer.
    makeWidgets();
    grid_->setHovered(segment_.entry.id);
    card_->handleEnter(pointerInWindow(event->position()));
}

void DayGridTile::leaveEvent(QEvent*) {
    // Moving onto one of its own handles keeps the entry hovered.
    auto* under = qobject_cast<DayGridHandle*>(QApplication::widgetAt(QCursor::pos()));
    const bool ownHandle = under && under->objectName().endsWith(QString::fromStdString(segment_.entry.id));
    // A late leave must not clear the tile entered since.
    if (!ownHandle) grid_->setHovered(std::nullopt, segment_.entry.id);
    // The card gets its exit even when the pointer went to one of the tile's own handles.
    card_->handleExit();
}

void DayGridTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Right clicks belong to the grid area.
        event->ignore();
        return;
    }
    pressAt_ = event->position().toPoint();
    dragged_ = false;
    event->accept();
}

void DayGridTile::mouseMoveEvent(QMouseEvent* event) {
    card_->handleHover(pointerInWindow(event->position()));
    // The hover card follows the pointer on each tile, but a drag starts from a head alone, with
    // the left button still down.
    if (!pressAt_ || !segment_.head || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    startDrag();
}

// A tap is a left press and release with no drag between. On an unselected entry it goes to the
// controller at once; on a selected head it waits out the double-click time, and on a selected
// continuation, which takes no double click, it does not wait.
void DayGridTile::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = pressAt_ && !dragged_ && event->button() == Qt::LeftButton;
    pressAt_.reset();
    if (!tap) return;
    DayGridController& c = grid_->controller();
    const std::string id = segment_.entry.id;
    if (c.selectedId() != id) {
        c.onTap(id);
        return;
    }
    // The details of a selected head open only once no second click came.
    if (segment_.head) tapTimer_->start(std::chrono::milliseconds(QApplication::doubleClickInterval()));
    else c.onTap(id);
}

void DayGridTile::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !segment_.head) {
        event->ignore();
        return;
    }
    // The first release of the pair may have started the timer, and its tap must not follow the
    // edit.
    tapTimer_->stop();
    // A second release is still to come; with no press on record it does not count as a tap.
    pressAt_.reset();
    event->accept();
    grid_->controller().editRange(segment_.entry.id);
}

void DayGridTile::keyPressEvent(QKeyEvent* event) {
    if (segment_.head && grid_->controller().onKey(segment_.entry.id, event->key(), event->isAutoRepeat())) {
        event->accept();
        return;
    }
    // Keys the controller does not handle go on to the parent widget.
    event->ignore();
}

void DayGridTile::focusInEvent(QFocusEvent* event) {
    // The tick box has to exist before Tab can move on from the tile to it.
    makeWidgets();
    if (segment_.head && !focusRing_) {
        // Bound once shown, so it fades in as a ring made with the tile would.
        auto* ring = new FocusRing(this, nullptr, QStringLiteral("focus-ring-border-plan-row"), true);
        ring->show();
        ring->rebind(this, true);
        focusRing_ = ring;
        // The selection ring stays drawn over it, as over a ring made with the tile.
        if (ring_) ring_->raise();
    }
    QWidget::focusInEvent(event);
    // The window handing its focus back on activation is no move of the user's.
    if (segment_.head && event->reason() != Qt::ActiveWindowFocusReason)
        grid_->controller().select(segment_.entry.id);
}

// Runs a whole drag: exec returns after the drop or the cancellation, and the outcome is then
// handed to the controller.
void DayGridTile::startDrag() {
    const QPoint grab = *pressAt_;
    // Keeps a release that arrives after the drag from counting as a tap.
    dragged_ = true;
    card_->close();
    auto* drag = new QDrag(this);
    drag->setMimeData(makeDragPayload(QStringLiteral("plan:") + QString::fromStdString(segment_.entry.id), grab));
    // The picture is 180 px wide, and a narrower tile leaves the rest transparent: one of 120 px
    // fills the left 120. The height is at least 1, since an empty pixmap cannot be painted on.
    QPixmap face(180, std::max(1, height()));
    face.fill(Qt::transparent);
    render(&face, QPoint(), QRegion(0, 0, std::min(180, width()), height()));
    drag->setPixmap(face);
    drag->setHotSpot(grab);
    // exec runs its own event loop, in which a refresh may delete this tile. Id and grid are
    // therefore copied out first, and members are touched afterwards only if alive still points
    // here.
    const QPointer<DayGridTile> alive(this);
    const std::string id = segment_.entry.id;
    DayGrid* grid = grid_;
    const bool accepted = drag->exec(Qt::MoveAction) != Qt::IgnoreAction;
    // Where the dragged picture's corner was at the end: a cursor at (500, 300) with a grab at
    // (20, 10) gives (480, 290).
    const QPoint imageTopLeft = QCursor::pos() - grab;
    if (alive) pressAt_.reset();
    // In global coordinates like imageTopLeft, so the controller can compare the two.
    const QRect box(grid->area()->mapToGlobal(QPoint(0, 0)), grid->area()->size());
    grid->controller().onDragEnded(id, accepted, imageTopLeft, box);
}

} // namespace zp
