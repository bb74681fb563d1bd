/*
 * Lays out projects and tasks as a scrollable timeline, paints them and lets the user select a
 * task or drag its edges. A new configuration or a change of range runs the full layout, while a
 * drag step normally touches one row. Layout rectangles are kept unscrolled; toWidget applies the
 * scroll offset for painting, hit testing and lookups alike. Press, move and release share the
 * press fields and the drag controller, and the outcome goes to the owner through callbacks in the
 * configuration. Elements refer to projects by index, so layout and configuration must be replaced
 * together.
 */
#include "apps/desktop/src/features/projects/GanttChart.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace zp {

namespace {

constexpr double kEmptyPadX = 10;
constexpr double kEmptyPadY = 14;

bool isHandle(GanttElement::Kind kind) {
    return kind == GanttElement::Kind::handleStart || kind == GanttElement::Kind::handleEnd;
}

} // namespace

GanttChart::GanttChart(QWidget* parent)
    : QWidget(parent),
      fonts_{fontOf(sansFamilies(), 11.5), monoFont(11.5), fontOf(sansFamilies(), 12.5), fontOf(sansFamilies(), 11),
             fontOf(sansFamilies(), 10)},
      scroll_(new QScrollBar(Qt::Horizontal, this)) {
    setObjectName(QStringLiteral("gantt-chart"));
    // Without tracking, moves arrive only while a button is down, and the resize cursor over
    // handles would not appear on hover.
    setMouseTracking(true);
    // The height comes from sizeHint, so each change of content or scroll bar visibility has to be
    // followed by updateGeometry.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scroll_->setObjectName(QStringLiteral("gantt-scroll"));
    scroll_->hide();
    connect(scroll_, &QScrollBar::valueChanged, this, [this] { update(); });
}

void GanttChart::setConfig(GanttChartConfig config) {
    config_ = std::move(config);
    rebuild();
}

// Scales with the text and is rounded to whole pixels: a scale of 1.25 gives 165.
double GanttChart::nameWidth() const { return std::round(132 * textScaleOf(this)); }

void GanttChart::rebuild() {
    // The drag's task and preview go into the layout too, so a rebuild in the middle of a drag
    // keeps the preview on screen.
    layout_ = layoutGantt(config_.projects, config_.dayWidth, nameWidth(), drag_.milestoneId(),
                          drag_.preview(config_.dayWidth));
    // Must come before updateGeometry, because sizeHint counts the bar's height only if
    // placeScroll has made it visible.
    placeScroll();
    updateGeometry();
    update();
}

void GanttChart::showDragOf(const std::string& taskId) {
    const auto changed =
        moveDraggedTask(layout_, config_.projects, config_.dayWidth, taskId, drag_.preview(config_.dayWidth));
    // No result means the single row could not be updated in place, so everything is laid out
    // again. An empty rectangle means there is nothing to repaint.
    if (!changed) return rebuild();
    if (changed->isEmpty()) return;
    // A pixel around for the antialiased border.
    update(changed->translated(-scroll_->value(), 0).toAlignedRect().adjusted(-1, -1, 1, 1));
}

// The model does not depend on the width; only the scroll bar does.
void GanttChart::placeScroll() {
    // At width 600 with a name column of 132 the timeline has 468 pixels; a timeline of 780 then
    // overflows by 312, which becomes the scroll maximum. setRange also pulls the current value
    // back when the overflow shrinks.
    const int room = std::max(0, width() - static_cast<int>(layout_.nameWidth));
    const int overflow = std::max(0, static_cast<int>(std::ceil(layout_.timelineWidth)) - room);
    scroll_->setRange(0, layout_.range ? overflow : 0);
    scroll_->setPageStep(std::max(1, room));
    scroll_->setSingleStep(static_cast<int>(config_.dayWidth));
    scroll_->setVisible(layout_.range && overflow > 0);
    scroll_->setGeometry(static_cast<int>(layout_.nameWidth), static_cast<int>(layout_.height),
                         std::max(0, width() - static_cast<int>(layout_.nameWidth)), scroll_->sizeHint().height());
}

QSize GanttChart::sizeHint() const {
    if (!layout_.range) {
        const QFontMetrics fm(fontOf(sansFamilies(), 12));
        return {400, static_cast<int>(fm.height() + 2 * kEmptyPadY)};
    }
    // isVisibleTo gives the bar's own shown state even while the chart itself is not on screen
    // yet, so the hint is right before the first show.
    const int bar = scroll_->isVisibleTo(this) ? scroll_->sizeHint().height() : 0;
    return {static_cast<int>(layout_.nameWidth + layout_.timelineWidth), static_cast<int>(std::ceil(layout_.height)) + bar};
}

void GanttChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool barWas = scroll_->isVisibleTo(this);
    placeScroll();
    if (scroll_->isVisibleTo(this) != barWas) updateGeometry(); // the bar's height is part of the hint
    update();
}

int GanttChart::scrollOffset() const { return scroll_->value(); }
void GanttChart::setScrollOffset(int x) { scroll_->setValue(x); }

QRectF GanttChart::toWidget(const GanttElement& e) const {
    // Notes belong to the fixed name column; the other elements shift left by the offset, so x 300
    // at offset 78 is drawn at 222.
    if (e.kind == GanttElement::Kind::note) return e.rect;
    return e.rect.translated(-scroll_->value(), 0);
}

QRect GanttChart::rectOf(const QString& key) const {
    for (const auto& e : layout_.elements)
        if (e.key == key) return toWidget(e).toAlignedRect();
    return {};
}

QString GanttChart::headerDates() const {
    if (!layout_.range) return {};
    return gantt::dayText(layout_.range->first) + QStringLiteral(" → ") + gantt::dayText(layout_.range->last);
}

// The indices are not checked: pass only blocks or handles, taken from the layout of the current
// projects. The reference lasts until the configuration is replaced.
const GanttMilestone& GanttChart::milestoneOf(const GanttElement& e) const {
    return config_.projects[static_cast<std::size_t>(e.projectIndex)].milestones[static_cast<std::size_t>(e.milestoneIndex)];
}

// Finds the block or handle under a widget position, or null. The pointer goes into the layout's
// elements, so don't keep it across a rebuild.
const GanttElement* GanttChart::elementAt(const QPointF& pos) const {
    // Scrolled elements can lie beneath the name column, where they are clipped from view and must
    // not react.
    if (pos.x() < layout_.nameWidth) return nullptr;
    // Handles lie over their block's ends, so they win.
    const GanttElement* block = nullptr;
    for (const auto& e : layout_.elements) {
        if (!toWidget(e).contains(pos)) continue;
        if (isHandle(e.kind)) return &e;
        if (e.kind == GanttElement::Kind::block) block = &e;
    }
    return block;
}

void GanttChart::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeTokens& t = ThemeTokens::of(this);
    const QRectF exposed = event->rect();

    if (!layout_.range) {
        // Half a pixel of inset keeps the one-pixel border inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(t.line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 4, 4);
        p.setPen(t.faint);
        p.setFont(fontOf(sansFamilies(), 12));
        p.drawText(box.adjusted(kEmptyPadX, kEmptyPadY, -kEmptyPadX, -kEmptyPadY), Qt::AlignCenter, config_.emptyLabel);
        return;
    }

    const double nameW = layout_.nameWidth;
    const QFont& headerFont = fonts_.header;
    if (exposed.top() < gantt::headerHeight) {
        p.setPen(t.meta);
        p.setFont(headerFont);
        p.drawText(QRectF(0, 0, nameW, gantt::headerHeight), Qt::AlignLeft | Qt::AlignVCenter, config_.headerLabel);
        p.setFont(fonts_.mono);
        p.drawText(QRectF(nameW, 0, std::max(0.0, width() - nameW), gantt::headerHeight),
                   Qt::AlignRight | Qt::AlignVCenter, headerDates());
    }

    // Name column: project names and their notes; task cells stay empty.
    const QFont& nameFont = fonts_.name;
    const QFont& noteFont = fonts_.note;
    const QFontMetricsF nameMetrics(nameFont);
    for (const auto& row : layout_.rows) {
        // Stopping here relies on the rows being ordered from top to bottom; the timeline loop
        // relies on the same for its elements.
        if (row.top > exposed.bottom()) break;
        if (row.top + row.height < exposed.top() || row.milestoneIndex >= 0) continue;
        const GanttProject& project = config_.projects[static_cast<std::size_t>(row.projectIndex)];
        p.setFont(nameFont);
        p.setPen(t.ink);
        const QString name = nameMetrics.elidedText(QString::fromStdString(project.name), Qt::ElideRight, nameW - 8);
        p.drawText(QRectF(0, row.top, nameW - 8, 18), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (const int n = project.unscheduledCount(); n > 0 && config_.unscheduledLabel) {
            p.setFont(noteFont);
            p.setPen(t.faint);
            p.drawText(QRectF(0, row.top + 18, nameW - 8, 15), Qt::AlignLeft | Qt::AlignVCenter,
                       config_.unscheduledLabel(n));
        }
    }

    // Timeline, clipped to its side of the name column.
    p.setClipRect(QRectF(nameW, 0, width() - nameW, height()).intersected(exposed));
    const QFont& blockFont = fonts_.block;
    const QFontMetricsF blockMetrics(blockFont);
    const QRectF visible = QRectF(nameW, 0, width() - nameW, height()).intersected(exposed);
    for (const auto& e : layout_.elements) {
        if (e.rect.top() > exposed.bottom()) break;
        // Notes were painted with the name column, and handles are only hit areas with no drawing
        // of their own.
        if (e.kind == GanttElement::Kind::note || isHandle(e.kind)) continue;
        const QRectF r = toWidget(e);
        if (!r.intersects(visible)) continue;
        if (e.kind == GanttElement::Kind::bar) {
            p.setPen(QPen(t.accentLine, 1));
            p.setBrush(t.slotPlanTint);
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            continue;
        }
        const GanttMilestone& m = milestoneOf(e);
        const bool selected = config_.selectedMilestoneId == m.id;
        p.setPen(QPen(selected ? t.accentLine : t.lineStrong, selected ? 1.5 : 1));
        p.setBrush(selected ? t.selectedFill : t.sunken);
        // The inset is half of the 1.5 pen used for a selected block, so the thicker border still
        // fits its rectangle.
        p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 2, 2);
        p.setFont(blockFont);
        p.setPen(t.ink);
        const QRectF textRect = r.adjusted(4, 0, -4, 0);
        const QString title =
            blockMetrics.elidedText(QString::fromStdString(m.title), Qt::ElideRight, textRect.width());
        p.drawText(textRect, Qt::AlignCenter, title);
    }
}

void GanttChart::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const GanttElement* hit = elementAt(event->position());
    // With nothing hit, pressAt_ stays unset, so later moves count as hovering and the release
    // goes to the base class.
    if (!hit) return;
    pressAt_ = event->position();
    lastX_ = event->position().x();
    moved_ = false;
    // This refers to the configuration, not the layout, so m.id stays valid when showDragOf
    // rebuilds the elements that hit points into.
    const GanttMilestone& m = milestoneOf(*hit);
    pressedBlock_ = m.id;
    if (isHandle(hit->kind)) {
        const auto edge = hit->kind == GanttElement::Kind::handleStart ? GanttDragEdge::start : GanttDragEdge::end;
        if (drag_.begin(config_.projects, m.id, edge)) showDragOf(m.id);
    }
    event->accept();
}

void GanttChart::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_) {
        const GanttElement* hit = elementAt(event->position());
        if (hit && isHandle(hit->kind)) setCursor(Qt::SizeHorCursor);
        else unsetCursor();
        return;
    }
    const double dx = event->position().x() - lastX_;
    lastX_ = event->position().x();
    // Only sideways movement counts, so a purely vertical wobble still ends as a click. Once set,
    // the flag stays set even if the pointer returns to where it started.
    if (dx != 0) moved_ = true;
    // The controller receives the step since the last move, not the distance from the press, and
    // the row is redrawn only when update reports a change.
    if (const auto id = drag_.milestoneId(); id && drag_.update(*id, dx)) showDragOf(*id);
}

void GanttChart::finishDrag() {
    // Read before end() so that the row can still be named for the redraw afterwards.
    const auto dragged = drag_.milestoneId();
    const auto report = drag_.end(config_.projects, config_.dayWidth);
    if (dragged) showDragOf(*dragged);
    // A copy: the owner hands the chart a new configuration from inside the call.
    const auto onRangeChanged = config_.onRangeChanged;
    if (report && onRangeChanged) {
        // A task without a start date is reported with no start, while the target date is always
        // passed.
        const std::optional<QString> start =
            report->startDate ? std::optional<QString>(gantt::dayText(*report->startDate)) : std::nullopt;
        onRangeChanged(report->milestoneId, start, gantt::dayText(report->targetDate));
    }
}

void GanttChart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressAt_) return QWidget::mouseReleaseEvent(event);
    // The press state is copied out and cleared before any callback runs, so the owner's reaction
    // finds no press in progress.
    const auto tapped = pressedBlock_;
    const bool moved = moved_;
    pressAt_.reset();
    pressedBlock_.reset();
    // A handle pressed but not moved falls through to cancel and counts as a click on its task.
    // Moving after pressing a block's middle starts no drag and still selects it.
    if (drag_.active() && moved) return finishDrag();
    drag_.cancel();
    // Copied for the same reason as in finishDrag: selecting may replace the configuration that
    // holds this function.
    const auto onSelect = config_.onSelectMilestone;
    if (tapped && onSelect) onSelect(*tapped);
}

void GanttChart::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // Horizontal wheel movement wins, and vertical movement counts only with Shift. Otherwise the
    // event goes to the base class, leaving plain vertical scrolling to the surroundings.
    const int step = delta.x() != 0 ? delta.x() : ((event->modifiers() & Qt::ShiftModifier) ? delta.y() : 0);
    if (step == 0 || !scroll_->isVisible()) return QWidget::wheelEvent(event);
    // One notch of 120 moves three days: at a day width of 26 that is 78 pixels, towards earlier
    // days for a positive step.
    scroll_->setValue(scroll_->value() - step / 120 * scroll_->singleStep() * 3);
    event->accept();
}

bool GanttChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const GanttElement* hit = elementAt(help->pos());
        if (hit && isHandle(hit->kind)) {
            QToolTip::showText(help->globalPos(), hit->kind == GanttElement::Kind::handleStart
                                                      ? config_.startHandleTooltip
                                                      : config_.endHandleTooltip, this);
        } else {
            // Away from a handle, an old tip is removed and the event is ignored, so a parent may
            // answer it.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace zp
