#include "apps/desktop/src/features/today/DayGrid.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/features/today/DayWindowProvider.h"
#include "apps/desktop/src/state/LearningProviders.h"
#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/LiveRestyle.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/features/today/DayGridDrag.h"
#include "apps/desktop/src/features/today/DayGridHandle.h"
#include "apps/desktop/src/features/today/DayGridPainters.h"
#include "apps/desktop/src/features/today/DayGridTile.h"
#include "apps/desktop/src/foundation/controls/LedgerCheckbox.h"
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace zp {

namespace {

constexpr int topSpace = 7; // the 1 px line and 6 px below it
// Tiles made per turn of the event loop after the first frame: a few milliseconds' work.
constexpr std::size_t tileBatch = 32;

QString keyOfSegment(const SlotSegment& s) {
    const QString id = QString::fromStdString(s.entry.id);
    return s.head ? QStringLiteral("day-grid-entry-") + id
                  : QStringLiteral("day-grid-entry-%1-seg-%2").arg(id).arg(s.row);
}

// A layer of the area that draws and takes no pointer.
class PaintLayer : public QWidget {
public:
    using Paint = std::function<void(QPainter&, const QSize&)>;
    PaintLayer(const QString& key, Paint paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint)) {
        setObjectName(key);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paint_(p, size());
    }

private:
    Paint paint_;
};

// An 8 × 1 mark of the ruler.
class RulerMark : public QWidget {
public:
    explicit RulerMark(QWidget* parent) : QWidget(parent) { setFixedSize(8, 1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ThemeTokens::of(this).lineStrong); }
};

} // namespace

bool sameFrame(const SlotLayout& a, const SlotLayout& b) {
    return a.window == b.window && a.rowHeights == b.rowHeights && a.rowTops == b.rowTops && a.conflicts == b.conflicts;
}

DayGridRuler::DayGridRuler(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("day-grid-ruler"));
    // The hour labels carry the faint colour in their own palettes, so a theme switch lays them out again.
    onThemeOrLanguageChange(this, [this] { place(); });
}

int DayGridRuler::leastWidth() {
    return labelLeft + QFontMetrics(fontOf(monoFamilies(), 12)).horizontalAdvance(QStringLiteral("00:00")) + 10 + 1;
}

void DayGridRuler::setSlotLayout(std::shared_ptr<const SlotLayout> layout) {
    if (layout == layout_) return;
    // Rows and ticks only: a change to the tiles alone leaves the labels where they are.
    const bool same = layout && layout_ && sameFrame(*layout, *layout_);
    layout_ = std::move(layout);
    if (same) return;
    place();
    update();
}

void DayGridRuler::resizeEvent(QResizeEvent*) { place(); }

void DayGridRuler::place() {
    for (auto* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    if (!layout_) return;
    const ThemeTokens& t = ThemeTokens::of(this);
    const DayWindow& w = layout_->window;
    for (int i = 0; i < layout_->rows(); ++i) {
        auto* label = new QLabel(QString::fromStdString(formatMinute(w.startMinute() + i * 60)), this);
        label->setObjectName(QStringLiteral("day-grid-hour-%1").arg(w.startHour() + i));
        label->setFont(fontOf(monoFamilies(), 12));
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, t.faint);
        label->setPalette(pal);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Right-aligned 10 from the edge, and never over the 8-wide marks at the left edge.
        label->setGeometry(labelLeft, int(layout_->rowTops[i]), std::max(0, width() - 10 - labelLeft),
                           int(layout_->rowHeights[i]));
        label->show();
    }
    for (const SegmentMark& m : segmentMarksOf(*layout_)) {
        auto* mark = new RulerMark(this);
        mark->setObjectName(QStringLiteral("day-grid-segment-mark-%1").arg(m.hour));
        mark->move(0, int(std::floor(m.y)));
        mark->show();
    }
}

void DayGridRuler::paintEvent(QPaintEvent*) {
    if (!layout_) return;
    QPainter p(this);
    paintRuler(p, QSizeF(size()), *layout_, ThemeTokens::of(this));
}

DayGridArea::DayGridArea(DayGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("day-grid"));
    setAcceptDrops(true);
    // Clicks on empty grid leave the focus where it was.
    setFocusPolicy(Qt::NoFocus);
    bands_ = new PaintLayer(QStringLiteral("day-grid-section-tint"), [this](QPainter& p, const QSize& size) {
        if (layout_) paintBackdrop(p, QSizeF(size), *layout_, ThemeTokens::of(this));
    }, this);
    frame_ = new PaintLayer(QStringLiteral("day-grid-frame"), [this](QPainter& p, const QSize& size) {
        const ThemeTokens& t = ThemeTokens::of(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(dropping_ ? t.lineStrong : t.line, 1));
        p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
    }, this);
}

void DayGridArea::setSlotLayout(std::shared_ptr<const SlotLayout> layout) {
    if (layout == layout_) return;
    const bool same = layout && layout_ && sameFrame(*layout, *layout_);
    layout_ = std::move(layout);
    if (same) return;
    bands_->update();
}

void DayGridArea::resizeEvent(QResizeEvent*) {
    for (QWidget* layer : {bands_, frame_}) layer->setGeometry(rect());
    frame_->raise();
}

void DayGridArea::paintEvent(QPaintEvent*) {
    grid_->areaPainted();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(face, ThemeTokens::of(this).card);
}

void DayGridArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        // The menu runs a loop of its own. Run from inside the press, the widget the press is
        // being delivered to (a tile's grip, dropped when the scrim ends its hover) can be gone
        // when the loop returns, and Qt would go on delivering to it.
        const int minute = grid_->controller().minuteAt(event->position().y());
        QMetaObject::invokeMethod(
            this, [this, minute] { grid_->controller().onContextMenu(minute); }, Qt::QueuedConnection);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        event->accept();
        grid_->controller().clearSelection();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DayGridArea::setDropping(bool on) {
    if (dropping_ == on) return;
    dropping_ = on;
    // Only the border changes.
    frame_->update();
}

bool DayGridArea::dragEntered(const QMimeData* data, const QObject* source) {
    if (!acceptedPayload(data, source)) return false;
    setDropping(true);
    return true;
}

bool DayGridArea::dragMoved(const QMimeData* data, const QObject* source) const {
    return acceptedPayload(data, source).has_value();
}

void DayGridArea::dragEnterEvent(QDragEnterEvent* event) {
    if (dragEntered(event->mimeData(), event->source())) event->acceptProposedAction();
    else event->ignore();
}

void DayGridArea::dragMoveEvent(QDragMoveEvent* event) {
    if (dragMoved(event->mimeData(), event->source())) event->acceptProposedAction();
    else event->ignore();
}

void DayGridArea::dragLeaveEvent(QDragLeaveEvent*) { setDropping(false); }

void DayGridArea::dropEvent(QDropEvent* event) {
    setDropping(false);
    const auto payload = acceptedPayload(event->mimeData(), event->source());
    if (!payload) {
        event->ignore();
        return;
    }
    // Taken also while busy, so the drag does not count as dropped outside.
    event->acceptProposedAction();
    const double topLeftY = event->position().y() - payload->grabOffset.y();
    grid_->controller().onDrop(payload->text, topLeftY);
}

DayGrid::DayGrid(ProviderContainer& container, std::string date, bool minimal, QWidget* parent)
    : QWidget(parent), container_(container), controller_(container, this, std::move(date)) {
    setObjectName(QStringLiteral("day-grid-view"));
    controller_.setMinimal(minimal);
    controller_.setSelectionListener([this](bool focus) { selectionChanged(focus); });
    // A resize moves only the tiles of its entry.
    controller_.setResizeListener([this](const std::string& id) {
        const double width = gridWidth();
        for (DayGridTile* t : madeTiles())
            if (t->segment().entry.id == id) t->moveTo(controller_.segmentRectFor(t->segment(), width));
        syncHandles(false, &id);
    });
    ruler_ = new DayGridRuler(this);
    area_ = new DayGridArea(this, this);
    hint_ = new QLabel(area_);
    hint_->setObjectName(QStringLiteral("day-grid-empty-hint"));
    hint_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint_->setFont(fontOf(sansFamilies(), 12));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The tiles' pictures and the badge's size follow the fonts and the language too.
    onThemeOrLanguageChange(this, [this] {
        pictures_.clear();
        faces_.clear();
        facesSeen_.clear();
        badgeSize_.reset();
        // Tiles repaint only when their face changed; new tokens change every face.
        update();
    });
    for (const ProviderBase* p : std::initializer_list<const ProviderBase*>{
             &planItemsProvider, &todayProvider, &dayWindowProvider, &dayTodosProvider,
             &learningActivePlansProvider})
        follow(*p);
    refresh();
}

DayGrid::~DayGrid() = default;

void DayGrid::follow(const ProviderBase& provider) {
    if (!followed_.insert(&provider).second) return;
    // The rows' notice alone leaves the to-dos, learning plans and today as they were.
    const bool rows = &provider == &planItemsProvider;
    connect(container_.notifier(provider), &ProviderNotifier::changed, this, [this, rows] { refresh(rows); });
}

void DayGrid::setMinimal(bool minimal) {
    if (minimal == controller_.isMinimal()) return;
    controller_.setMinimal(minimal);
    syncTiles();
}

void DayGrid::setDate(const std::string& date) {
    if (date == controller_.date()) return;
    hovered_.reset();
    controller_.setDate(date);
    refresh();
}

DayGridTile* DayGrid::tile(const QString& key) {
    makeAllTiles();
    return madeTile(key);
}

std::vector<DayGridTile*> DayGrid::tiles() {
    makeAllTiles();
    return madeTiles();
}

DayGridTile* DayGrid::madeTile(const QString& key) const {
    auto it = tiles_.find(key);
    return it == tiles_.end() ? nullptr : it->second.data();
}

std::vector<DayGridTile*> DayGrid::madeTiles() const {
    std::vector<DayGridTile*> out;
    for (const auto& [key, t] : tiles_)
        if (t) out.push_back(t);
    return out;
}

double DayGrid::gridWidth() const { return std::max(0, area_->width() - 2); }

void DayGrid::setHovered(const std::optional<std::string>& id, const std::optional<std::string>& only) {
    if (only && hovered_ != only) return;
    if (hovered_ == id) return;
    const auto before = hovered_;
    hovered_ = id;
    for (DayGridTile* t : madeTiles())
        if (t->segment().entry.id == before || t->segment().entry.id == id) t->update();
    syncHandles(false);
}

bool DayGrid::handlesShown(const std::string& id) const {
    const auto& resize = controller_.resizeState();
    return hovered_ == id || controller_.selectedId() == id || (resize && resize->id == id);
}

DayGridHandle* DayGrid::handle(const QString& key) {
    makeAllTiles();
    auto it = handles_.find(key);
    return it == handles_.end() ? nullptr : it->second.data();
}

void DayGrid::syncHandles(bool restack, const std::string* only) {
    const auto layout = controller_.layout();
    std::set<QString> seen;
    const double width = gridWidth();
    std::vector<DayGridHandle*> edges, verticals;
    std::set<DayGridHandle*> fresh;
    auto want = [&](DayGridHandle::Kind kind, const SlotSegment& s) {
        const QString key = DayGridHandle::keyOf(kind, s.entry.id);
        seen.insert(key);
        QPointer<DayGridHandle>& h = handles_[key];
        if (!h) {
            h = new DayGridHandle(this, kind, area_);
            h->show();
            fresh.insert(h);
        }
        h->place(s, controller_.segmentRectFor(s, width));
        (kind == DayGridHandle::Kind::edgeStart || kind == DayGridHandle::Kind::edgeEnd ? edges : verticals).push_back(h);
    };
    if (layout) {
        for (const SlotSegment& s : layout->segments) {
            if (only && s.entry.id != *only) continue;
            // A tile not made yet gets its handles with it.
            if (!madeTile(keyOfSegment(s))) continue;
            // Hundreds of entries a day: only the one under the pointer, the selected one and
            // the one being resized have handles to grab.
            if (!handlesShown(s.entry.id)) continue;
            if (!s.up) want(DayGridHandle::Kind::edgeStart, s);
            if (!s.down) want(DayGridHandle::Kind::edgeEnd, s);
            if (s.up && s.down) continue;
            if (!s.up) want(DayGridHandle::Kind::top, s);
            if (!s.down) want(DayGridHandle::Kind::bottom, s);
        }
    }
    auto drop = [&](std::map<QString, QPointer<DayGridHandle>>::iterator it) {
        // A handle in the middle of its own drag stays until the drag ends.
        if (seen.count(it->first) || (it->second && QWidget::mouseGrabber() == it->second)) return std::next(it);
        if (it->second) {
            it->second->hide();
            it->second->deleteLater();
        }
        return handles_.erase(it);
    };
    if (only) {
        for (auto kind : {DayGridHandle::Kind::top, DayGridHandle::Kind::bottom, DayGridHandle::Kind::edgeStart,
                          DayGridHandle::Kind::edgeEnd})
            if (auto it = handles_.find(DayGridHandle::keyOf(kind, *only)); it != handles_.end()) drop(it);
    } else {
        for (auto it = handles_.begin(); it != handles_.end();) it = drop(it);
    }
    // Edge handles over the tiles, top and bottom handles over those, the frame over all. A
    // raise repaints the raised widget, and the frame covers the whole area, so only new
    // widgets are stacked unless the tiles were.
    QWidget* frame = area_->frameLayer();
    if (restack) {
        for (DayGridHandle* h : edges) h->raise();
        for (DayGridHandle* h : verticals) h->raise();
        frame->raise();
        return;
    }
    bool freshEdge = false;
    for (DayGridHandle* h : edges)
        if (fresh.count(h)) h->stackUnder(frame), freshEdge = true;
    for (DayGridHandle* h : verticals)
        if (freshEdge || fresh.count(h)) h->stackUnder(frame);
}

void DayGrid::refresh(bool rowsOnly) {
    // Reading the providers keeps them alive and followed.
    container_.read(dayTodosProvider);
    container_.read(learningActivePlansProvider);
    controller_.refresh();
    place();
    syncTiles(0, rowsOnly);
}

bool DayGrid::onScreen(const QRectF& rect) const {
    // Made before it is laid out, the grid would count from the top of its view the tiles a
    // whole screen can show, though the page puts it lower; its first resize makes them.
    if (!placed_) return false;
    // From where the area sits in its scroll view (or window), what a whole screen can show.
    // Only a scroll view whose viewport holds the grid: a page made as the scroll area's child,
    // before it is set as its widget, is not under the viewport yet.
    QWidget* view = window();
    for (QWidget *child = const_cast<DayGrid*>(this), *p = parentWidget(); p; child = p, p = p->parentWidget())
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(p); scroll && scroll->viewport() == child) {
            view = child;
            break;
        }
    const double top = -area_->mapTo(view, QPoint(0, 0)).y();
    const QScreen* s = screen();
    const double height = s ? s->availableGeometry().height() : 1080;
    return rect.bottom() >= top && rect.top() <= top + height;
}

void DayGrid::areaPainted() {
    if (!tilesLeft_ || batchQueued_) return;
    batchQueued_ = true;
    // Queued, so this frame is finished first.
    QTimer::singleShot(0, this, [this] { makeNextTiles(); });
}

void DayGrid::makeNextTiles() {
    batchQueued_ = false;
    if (!tilesLeft_) return;
    syncTiles(tileBatch);
    if (tilesLeft_) areaPainted();
}

namespace {

// Draws a throwaway widget of the grid's tree into a picture.
QPixmap pictureOf(QWidget* widget, qreal dpr) {
    widget->ensurePolished();
    const QSize size = widget->size();
    QPixmap out((QSizeF(size) * dpr).toSize());
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    widget->render(&out, QPoint(), QRegion(), QWidget::DrawChildren);
    delete widget;
    return out;
}

} // namespace

void DayGrid::checkPictures() {
    // A theme switch blends the tokens over several frames; each step draws anew.
    if (picturesTokens_ == ThemeTokens::of(this)) return;
    pictures_.clear();
    faces_.clear();
    facesSeen_.clear();
    picturesTokens_ = ThemeTokens::of(this);
}

const QPixmap& DayGrid::arrowPicture(bool up, qreal dpr) {
    checkPictures();
    const auto key = std::make_tuple(3, up ? 1 : 0, int(std::lround(dpr * 100)));
    auto it = pictures_.find(key);
    if (it == pictures_.end()) {
        QPixmap out((QSizeF(12, 20) * dpr).toSize());
        out.setDevicePixelRatio(dpr);
        out.fill(Qt::transparent);
        QPainter p(&out);
        paintContinueArrow(p, up, ThemeTokens::of(this).ink);
        p.end();
        it = pictures_.emplace(key, std::move(out)).first;
    }
    return it->second;
}

const QPixmap* DayGrid::facePicture(const FaceKey& key, qreal dpr, const std::function<void(QPainter&)>& paint) {
    checkPictures();
    auto it = faces_.find(key);
    if (it != faces_.end()) return &it->second;
    // A face seen once is drawn in place: the first frame shows hundreds of faces, most once.
    if (facesSeen_.insert(key).second) {
        if (facesSeen_.size() > 4096) facesSeen_.clear();
        return nullptr;
    }
    // Bounded: a day of odd lengths and widths must not keep a picture per tile forever.
    if (faces_.size() >= 512) faces_.clear();
    QPixmap out((QSizeF(double(key[0]), double(key[1])) * dpr).toSize());
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    paint(p);
    p.end();
    return &faces_.emplace(key, std::move(out)).first->second;
}

const QPixmap& DayGrid::tickPicture(bool done, bool active, qreal dpr) {
    checkPictures();
    const auto key = std::make_tuple(done ? 1 : 0, active ? 1 : 0, int(std::lround(dpr * 100)));
    auto it = pictures_.find(key);
    if (it == pictures_.end()) {
        auto* box = new LedgerCheckbox(done, active ? LedgerCheckbox::Changed([](bool) {}) : LedgerCheckbox::Changed(),
                                       QString(), LedgerCheckboxShape::circle, this);
        box->setAttribute(Qt::WA_DontShowOnScreen);
        box->resize(22, 22);
        it = pictures_.emplace(key, pictureOf(box, dpr)).first;
    }
    return it->second;
}

const QPixmap& DayGrid::badgePicture(Quadrant quadrant, qreal dpr) {
    checkPictures();
    const auto key = std::make_tuple(2, int(quadrant), int(std::lround(dpr * 100)));
    auto it = pictures_.find(key);
    if (it == pictures_.end()) {
        auto* badge = new PriorityHoverBubble(quadrant, QString(), {}, 10, {}, this);
        badge->setAttribute(Qt::WA_DontShowOnScreen);
        it = pictures_.emplace(key, pictureOf(badge, dpr)).first;
    }
    return it->second;
}

QSize DayGrid::badgeSize() {
    if (!badgeSize_) {
        PriorityHoverBubble badge(Quadrant::q1, QString(), {}, 10, {}, this);
        badgeSize_ = badge.size();
    }
    return *badgeSize_;
}

void DayGrid::makeAllTiles() {
    if (tilesLeft_) syncTiles(std::numeric_limits<std::size_t>::max());
}

void DayGrid::place() {
    const int w = width();
    const bool wide = w >= 1280;
    const int rulerWidth = std::max(wide ? 64 : 52, DayGridRuler::leastWidth()), gap = wide ? 12 : 10;
    const auto layout = controller_.layout();
    const bool data = controller_.hasData() && layout;
    ruler_->setVisible(data);
    area_->setVisible(data);
    if (!data) {
        // Before data: an empty box as high as the window's rows at their least height.
        setFixedHeight(int(std::lround(controller_.window().height())));
        return;
    }
    const int h = int(std::ceil(layout->totalHeight()));
    setFixedHeight(topSpace + h);
    ruler_->setGeometry(0, topSpace, rulerWidth, h);
    area_->setGeometry(rulerWidth + gap, topSpace, std::max(0, w - rulerWidth - gap), h);
    ruler_->setSlotLayout(layout);
    area_->setSlotLayout(layout);
}

void DayGrid::syncTiles(std::size_t extra, bool rowsOnly) {
    const auto layout = controller_.layout();
    std::set<QString> seen;
    std::vector<DayGridTile*> order;
    bool created = false;
    tilesLeft_ = 0;
    tilesSet_ = 0;
    if (layout) {
        const double width = gridWidth();
        // Each tile's title room, from one walk of the containments rather than one per tile.
        std::vector<std::optional<double>> limits(layout->segments.size());
        if (width > 0) {
            const double quarter = width / 4;
            for (const auto& [inner, container] : layout->containedIn) {
                const double left = layout->segments[container].col * quarter + SlotLayout::tileInset;
                const double d = layout->segments[inner].col * quarter + SlotLayout::tileInset - left;
                auto& limit = limits[container];
                if (!limit || d < *limit) limit = d;
            }
        }
        for (std::size_t i = 0; i < layout->segments.size(); ++i) {
            const SlotSegment& s = layout->segments[i];
            const QString key = keyOfSegment(s);
            const QRectF rect = controller_.segmentRectFor(s, width);
            auto found = tiles_.find(key);
            if (found == tiles_.end() || !found->second) {
                // A day of hundreds of entries: tiles below what the screen shows come later.
                if (!onScreen(rect)) {
                    if (!extra) {
                        ++tilesLeft_;
                        continue;
                    }
                    --extra;
                }
                found = tiles_.insert_or_assign(key, new DayGridTile(this, area_)).first;
                found->second->show();
                created = true;
            }
            seen.insert(key);
            DayGridTile* tile = found->second;
            // A tick reads the whole day again; the other tiles keep what they show.
            if (!rowsOnly || !tile->holds(s, rect, width, limits[i], controller_.rowOf(s.entry.id))) {
                tile->setSegment(s, rect, width, limits[i]);
                ++tilesSet_;
            }
            order.push_back(tile);
        }
    }
    // Tiles stack in segment order; raising them all repaints the whole area, so only when
    // the order of the tiles already made changed. New tiles (the batches made after the first
    // frame) go under the next tile in order, which repaints only themselves.
    bool restack = false;
    if (order != stackOrder_) {
        std::set<DayGridTile*> fresh(order.begin(), order.end());
        for (DayGridTile* t : stackOrder_) fresh.erase(t);
        std::vector<DayGridTile*> kept;
        for (DayGridTile* t : order)
            if (!fresh.count(t)) kept.push_back(t);
        const std::set<DayGridTile*> now(order.begin(), order.end());
        std::vector<DayGridTile*> before;
        for (DayGridTile* t : stackOrder_)
            if (now.count(t)) before.push_back(t);
        if (kept == before && !fresh.empty()) {
            // The last tile goes under the handles, the hint and the frame, whichever is lowest.
            QWidget* above = area_->frameLayer();
            for (QObject* child : area_->children())
                if (qobject_cast<DayGridHandle*>(child) || child == hint_ || child == above) {
                    above = static_cast<QWidget*>(child);
                    break;
                }
            // Back to front, so each new tile finds the one after it already in place.
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                if (fresh.count(*it)) (*it)->stackUnder(above);
                above = *it;
            }
        } else if (kept != before) {
            restack = true;
            for (DayGridTile* t : order) t->raise();
        }
        stackOrder_ = order;
    }
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second) {
            // Hiding a focused tile would pass the focus on, and with it the selection.
            if (it->second->hasFocus()) it->second->clearFocus();
            it->second->hide();
            it->second->deleteLater();
        }
        it = tiles_.erase(it);
    }
    // Tab goes through the head tiles by row, start and lane.
    if (layout) {
        std::vector<const SlotSegment*> heads;
        for (const SlotSegment& s : layout->segments)
            if (s.head) heads.push_back(&s);
        std::stable_sort(heads.begin(), heads.end(), [](const SlotSegment* a, const SlotSegment* b) {
            return std::tie(a->row, a->startMinute, a->lane) < std::tie(b->row, b->startMinute, b->lane);
        });
        std::vector<QWidget*> chain;
        for (const SlotSegment* s : heads)
            if (QWidget* t = madeTile(QStringLiteral("day-grid-entry-") + QString::fromStdString(s->entry.id)))
                chain.push_back(t);
        // Each link walks the focus chain; relink only when the order or the tiles changed.
        if (created || chain != tabChain_) {
            for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
            tabChain_ = chain;
        }
    }
    syncHandles(restack);
    const bool empty = controller_.entries().empty();
    hint_->setVisible(empty && layout);
    if (empty) {
        hint_->setText(l10nOf(this).dayGridEmptyHint());
        QPalette pal = hint_->palette();
        pal.setColor(QPalette::WindowText, ThemeTokens::of(this).faint);
        hint_->setPalette(pal);
        hint_->setGeometry(0, 12, area_->width(), hint_->sizeHint().height());
        hint_->raise();
        area_->frameLayer()->raise();
    }
    for (const auto& [material, plan] : controller_.progressKeysRead())
        follow(learningSectionProgressProvider(LearningProgressKey{material, plan}));
}

void DayGrid::selectionChanged(bool focus) {
    for (DayGridTile* t : madeTiles()) t->refreshSelection();
    syncHandles(false);
    if (!focus) return;
    if (auto id = controller_.selectedId())
        if (DayGridTile* head = tile(QStringLiteral("day-grid-entry-") + QString::fromStdString(*id)))
            if (!head->hasFocus()) head->setFocus(Qt::OtherFocusReason);
}

void DayGrid::keyPressEvent(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && mods == Qt::NoModifier) {
        if (!event->isAutoRepeat()) controller_.deleteSelected();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DayGrid::paintEvent(QPaintEvent*) {
    if (!controller_.hasData()) return;
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), 1), ThemeTokens::of(this).line);
}

void DayGrid::resizeEvent(QResizeEvent*) {
    placed_ = true;
    place();
    syncTiles();
}

void DayGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) syncTiles();
    QWidget::changeEvent(event);
}

} // namespace zp
