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
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zp {

DayGridArrow::DayGridArrow(bool up, QWidget* parent) : QWidget(parent), up_(up) {
    setFixedSize(12, 20);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DayGridArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintContinueArrow(p, up_, ThemeTokens::of(this).ink);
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
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
};

} // namespace

DayGridTile::DayGridTile(DayGrid* grid, QWidget* parent)
    : QWidget(parent), grid_(grid), card_(new SlotHoverCard(this)), tapTimer_(makeUiTimer(this)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    connect(tapTimer_, &UiTimer::timeout, this, [this] { grid_->controller().onTap(segment_.entry.id); });
}

void DayGridTile::refreshSelection() {
    const bool selected = grid_->selectedId() == segment_.entry.id;
    if (selected && !ring_) {
        ring_ = new SelectionRing(this);
        ring_->setObjectName(QStringLiteral("day-grid-selected-ring-") + QString::fromStdString(segment_.entry.id));
    }
    if (ring_) {
        ring_->setGeometry(rect());
        ring_->setVisible(selected && segment_.head);
        ring_->raise();
    }
    update();
}

QColor DayGridTile::fill() const {
    const auto& id = segment_.entry.id;
    return fillOfSlot(segment_.entry, ThemeTokens::of(this), grid_->hoveredId() == id, grid_->selectedId() == id);
}

void DayGridTile::setSegment(const SlotLayout& layout, const SlotSegment& segment, const QRectF& rect,
                             double gridWidth) {
    segment_ = segment;
    const QString id = QString::fromStdString(segment.entry.id);
    setObjectName(segment.head ? QStringLiteral("day-grid-entry-") + id
                               : QStringLiteral("day-grid-entry-%1-seg-%2").arg(id).arg(segment.row));
    moveTo(rect);
    // Only the head takes the focus: by Tab or by a tap that selects it.
    setFocusPolicy(segment.head ? Qt::TabFocus : Qt::NoFocus);
    if (!segment.head) delete focusRing_.data();
    refreshArrows();
    if (segment.head) refreshBody(layout, gridWidth);
    refreshSelection();

    DayGridController& c = grid_->controller();
    const AppLocalizations& l = l10nOf(this);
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
    update();
}

void DayGridTile::moveTo(const QRectF& rect) {
    setGeometry(QRect(int(std::lround(rect.left())), int(std::lround(rect.top())),
                      std::max(0, int(std::lround(rect.width()))), std::max(0, int(std::lround(rect.height())))));
}

void DayGridTile::refreshArrows() {
    const QString id = QString::fromStdString(segment_.entry.id);
    auto sync = [&](QPointer<DayGridArrow>& arrow, bool wanted, bool up) {
        if (!wanted) {
            delete arrow.data();
            return;
        }
        if (!arrow) {
            arrow = new DayGridArrow(up, this);
            arrow->show();
        }
        arrow->setObjectName(QStringLiteral("day-grid-continue-%1-%2-%3")
                                 .arg(up ? QStringLiteral("up") : QStringLiteral("down"), id)
                                 .arg(segment_.row));
        arrow->move(up ? QPoint(2, 0) : QPoint(width() - 2 - 12, height() - 20));
        arrow->raise();
    };
    sync(upArrow_, segment_.up, true);
    sync(downArrow_, segment_.down, false);
}

void DayGridTile::refreshBody(const SlotLayout& layout, double gridWidth) {
    DayGridController& c = grid_->controller();
    const std::string id = segment_.entry.id;
    const PlanItemData* row = c.rowOf(id);
    const QString title = QString::fromStdString(segment_.entry.title);
    if (!body_) {
        body_ = new QWidget(this);
        auto* h = new QHBoxLayout(body_);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        tick_ = new LedgerCheckbox(false, {}, title, LedgerCheckboxShape::circle, body_);
        title_ = new QLabel(body_);
        title_->setObjectName(objectName() + QStringLiteral("-title"));
        title_->setTextFormat(Qt::PlainText);
        title_->setFont(fontOf(sansFamilies(), 11));
        body_->show();
    }
    const std::optional<SourceTodoState> source = row ? c.sourceTodoOf(*row) : std::nullopt;
    tick_->setValue(source ? source->done : row && row->status == "done");
    DayGrid* grid = grid_;
    if (c.isFuture()) tick_->setOnChanged({});
    else if (source)
        tick_->setOnChanged([grid, source](bool) { grid->controller().toggleSourceTodo(source->todoId, source->done); });
    else tick_->setOnChanged([grid, id](bool) { grid->controller().toggleStatus(id); });

    const std::optional<Quadrant> quadrant = row ? quadrantOfRow(*row) : std::nullopt;
    // Most entries have no quadrant; their tiles make no badge.
    if (quadrant && !badge_) badge_ = new PriorityHoverBubble(std::nullopt, title, {}, 10, {}, body_);
    if (badge_) {
        badge_->setTitle(title);
        badge_->setQuadrant(quadrant);
        badge_->setVisible(quadrant.has_value());
    }

    QPalette tp = title_->palette();
    if (tp.color(QPalette::WindowText) != ThemeTokens::of(this).ink2) {
        tp.setColor(QPalette::WindowText, ThemeTokens::of(this).ink2);
        title_->setPalette(tp);
    }
    titleWidth_.reset();
    const auto own = std::find_if(layout.segments.begin(), layout.segments.end(), [&](const SlotSegment& s) {
        return s.entry.id == id && s.row == segment_.row;
    });
    if (gridWidth > 0 && own != layout.segments.end())
        if (auto limit = layout.titleLimitOf(*own, gridWidth)) {
            const double reserve = (quadrant ? 47 : 33) + (segment_.up ? 12 : 0) + 6;
            const double room = *limit - reserve;
            titleWidth_ = room > 8 ? int(room) : 0;
        }
    const bool showTitle = !titleWidth_ || *titleWidth_ > 0;
    title_->setVisible(showTitle);
    if (showTitle) {
        if (titleWidth_) title_->setFixedWidth(*titleWidth_);
        else {
            title_->setMinimumWidth(0);
            title_->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        // The title sits half a pixel high; whole pixels only here.
        title_->setContentsMargins(0, 0, 0, 1);
        title_->setText(title_->fontMetrics().elidedText(title, Qt::ElideRight, titleWidth_ ? *titleWidth_ : 10000));
    }

    // A new layout costs a layout pass per tile; most refreshes keep the shape.
    const BodyShape shape{segment_.up, segment_.down, quadrant.has_value(), showTitle, titleWidth_};
    if (shape != bodyShape_) {
        bodyShape_ = shape;
        auto* h = static_cast<QHBoxLayout*>(body_->layout());
        while (h->count()) delete h->takeAt(0);
        if (segment_.up) h->addSpacing(12);
        h->addWidget(tick_, 0, Qt::AlignVCenter);
        h->addSpacing(5);
        if (quadrant) {
            h->addWidget(badge_, 0, Qt::AlignVCenter);
            h->addSpacing(4);
        }
        if (showTitle) h->addWidget(title_, titleWidth_ ? 0 : 1, Qt::AlignVCenter);
        if (segment_.down) h->addSpacing(12);
        if (titleWidth_) h->addStretch(1);
    }
    // At least 260 px wide, cut off at the face's edge rather than squeezed.
    // The 22 px tick box is centred on the face, its excess cut off.
    body_->setGeometry(4, (height() - 22) / 2, std::max(260, width() - 8), 22);
    body_->lower();
}

void DayGridTile::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath face;
    face.addRoundedRect(r, 4, 4);
    p.setClipPath(face);
    p.fillRect(r, fill());
    const QColor frame = frameOfSlot(segment_.entry.kind, t);
    p.fillRect(QRectF(0, 0, r.width(), 1), t.line);
    p.fillRect(QRectF(0, r.height() - 1, r.width(), 1), t.line);
    if (segment_.up) p.fillRect(QRectF(0, 0, 1, r.height()), t.line);
    else p.fillRect(QRectF(0, 0, 2, r.height()), frame);
    if (segment_.up && !segment_.down) p.fillRect(QRectF(r.width() - 2, 0, 2, r.height()), frame);
    else p.fillRect(QRectF(r.width() - 1, 0, 1, r.height()), t.line);
}

QPointF DayGridTile::pointerInWindow(const QPointF& local) const { return mapTo(window(), local.toPoint()); }

void DayGridTile::enterEvent(QEnterEvent* event) {
    grid_->setHovered(segment_.entry.id);
    card_->handleEnter(pointerInWindow(event->position()));
}

void DayGridTile::leaveEvent(QEvent*) {
    // Moving onto one of its own handles keeps the entry hovered.
    auto* under = qobject_cast<DayGridHandle*>(QApplication::widgetAt(QCursor::pos()));
    const bool ownHandle = under && under->objectName().endsWith(QString::fromStdString(segment_.entry.id));
    // A late leave must not clear the tile entered since.
    if (!ownHandle) grid_->setHovered(std::nullopt, segment_.entry.id);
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
    if (!pressAt_ || !segment_.head || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    startDrag();
}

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
    tapTimer_->stop();
    pressAt_.reset();
    event->accept();
    grid_->controller().editRange(segment_.entry.id);
}

void DayGridTile::keyPressEvent(QKeyEvent* event) {
    if (segment_.head && grid_->controller().onKey(segment_.entry.id, event->key(), event->isAutoRepeat())) {
        event->accept();
        return;
    }
    event->ignore();
}

void DayGridTile::focusInEvent(QFocusEvent* event) {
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

void DayGridTile::startDrag() {
    const QPoint grab = *pressAt_;
    dragged_ = true;
    card_->close();
    auto* drag = new QDrag(this);
    drag->setMimeData(makeDragPayload(QStringLiteral("plan:") + QString::fromStdString(segment_.entry.id), grab));
    QPixmap face(180, std::max(1, height()));
    face.fill(Qt::transparent);
    render(&face, QPoint(), QRegion(0, 0, std::min(180, width()), height()));
    drag->setPixmap(face);
    drag->setHotSpot(grab);
    const QPointer<DayGridTile> alive(this);
    const std::string id = segment_.entry.id;
    DayGrid* grid = grid_;
    const bool accepted = drag->exec(Qt::MoveAction) != Qt::IgnoreAction;
    const QPoint imageTopLeft = QCursor::pos() - grab;
    if (alive) pressAt_.reset();
    const QRect box(grid->area()->mapToGlobal(QPoint(0, 0)), grid->area()->size());
    grid->controller().onDragEnded(id, accepted, imageTopLeft, box);
}

} // namespace zp
