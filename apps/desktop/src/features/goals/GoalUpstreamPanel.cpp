/*
 * Builds a framed card with a title, a rule, a hint and one body: a busy ring, an error line, an
 * empty label or a list of goals. The body is chosen in the constructor from the config, and later
 * resizes only change how the title wraps. The list lays its rows out as painted parts, whose
 * click handlers pass the goal to the config's pick callback and whose drag handlers start a goal
 * drag. The busy ring runs on its own timer, from being shown until it is hidden.
 */
#include "apps/desktop/src/features/goals/GoalUpstreamPanel.h"

#include "apps/desktop/src/foundation/controls/FramedBox.h"
#include "apps/desktop/src/foundation/controls/ReducedMotion.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"
#include "apps/desktop/src/features/goals/GoalDragPayload.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/features/goals/GoalTextCache.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"
#include "core_domain/GoalEnums.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zp {

namespace {

// The size goes along with the data pointer, so the conversion does not depend on a terminating
// zero.
QString kindCode(GoalKind kind) { return QString::fromUtf8(code(kind).data(), code(kind).size()); }

} // namespace

QString GoalUpstreamPanel::panelKey(GoalKind kind) { return QStringLiteral("goal-upstream-panel-") + kindCode(kind); }

QString GoalUpstreamPanel::itemKey(GoalKind kind, const QString& goalId) {
    return QStringLiteral("goal-upstream-item-") + kindCode(kind) + QLatin1Char('-') + goalId;
}

GoalUpstreamPanel::GoalUpstreamPanel(Config config, QWidget* parent) : QFrame(parent), config_(std::move(config)) {
    setObjectName(panelKey(config_.kind));
    const QString code = kindCode(config_.kind);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    title_ = goalLabel(QStringLiteral("goal-upstream-title-") + code, config_.title, GoalText::heading, this);
    // The panel keeps its width: the title holds it to none, and wraps once longer than a line.
    title_->setMinimumWidth(1);
    column->addWidget(title_);
    column->addWidget(new RuleLine(this));
    auto* hint = goalLabel(QStringLiteral("goal-upstream-hint-") + code, config_.hint, GoalText::meta, this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // The order decides which state wins: loading hides an error, and an error hides both the
    // empty label and the goals. With loading set and an error text present, only the ring
    // appears.
    if (config_.loading) {
        auto* ring = new GoalBusyRing(this);
        ring->setObjectName(QStringLiteral("goal-upstream-loading-") + code);
        column->addWidget(ring, 0, Qt::AlignLeft);
    } else if (config_.errorText) {
        auto* error = goalLabel(QStringLiteral("goal-upstream-error-") + code, *config_.errorText, GoalText::meta, this);
        error->setWordWrap(true);
        column->addWidget(error);
    } else if (config_.goals.empty()) {
        column->addWidget(goalLabel(QStringLiteral("goal-upstream-empty-") + code, config_.emptyLabel, GoalText::meta, this));
    } else {
        // The list gets its own copies of the rows and the callback, so it does not read config_
        // afterwards.
        column->addWidget(new GoalUpstreamList(config_.kind, config_.goals, config_.onPick, this));
    }
}

void GoalUpstreamPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // One line while it fits, laid out as it always was; wrapped only when it does not.
    const QMargins m = layout()->contentsMargins();
    // Compares the title's preferred width with the space inside the margins. In a 240 px contents
    // rect with 14 px margins on both sides 212 px remain, so a title asking for 230 px wraps.
    const bool wrap = title_->sizeHint().width() > contentsRect().width() - m.left() - m.right();
    // hasHeightForWidth stands for the current wrap state, so the label is touched only when that
    // state has to change and not on each resize step.
    if (wrap != title_->hasHeightForWidth()) title_->setWordWrap(wrap);
}

void GoalUpstreamPanel::paintEvent(QPaintEvent*) {
    // The colours are looked up at each paint rather than stored, so a repaint is enough to pick
    // up other tokens.
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    drawFramedBox(p, rect(), t.line, t.card, 6);
}

GoalUpstreamList::GoalUpstreamList(GoalKind kind, std::vector<GoalRow> goals,
                                   std::function<void(const GoalRow&)> onPick, QWidget* parent)
    : GoalPaintedList(parent), kind_(kind), goals_(std::move(goals)), onPick_(std::move(onPick)) {
    setObjectName(QStringLiteral("goal-upstream-list-") + kindCode(kind_));
}

// With parts null this only measures; otherwise it also appends the parts, using the same
// arithmetic, so the height and the painted layout agree. An empty list gives 0.
int GoalUpstreamList::arrange(int width, std::vector<Part>* parts) const {
    // Each item: its title in a 6 / 4 px padding, at least 28 px tall, 8 px between items.
    int y = 0;
    for (std::size_t i = 0; i < goals_.size(); ++i) {
        // The gap goes before each item but the first, so none trails after the last one.
        if (i > 0) y += 8;
        const GoalRow& goal = goals_[i];
        const QString title = QString::fromStdString(goal.title);
        // Takes 6 px off both sides, and stays at 1 or more so that a very narrow view still hands
        // the layout a positive width.
        const int textW = std::max(1, width - 12);
        const int textH = GoalTextCache::layout(title, fontOf(GoalText::body), textW).height;
        // A 17 px line gives max(28, 25) = 28, with the text 5 px down and the next item 36 px
        // below this one. A 34 px text gives 42.
        const int h = std::max(28, textH + 8);
        if (parts) {
            // The box carries the key, the click, the hover wash and the drag. Both closures copy
            // the row, so they do not depend on its place in goals_, but they hold this and must
            // not outlive the list. The cast is there because arrange is const while the drag
            // wants a non-const widget.
            parts->push_back({.key = GoalUpstreamPanel::itemKey(kind_, QString::fromStdString(goal.id)),
                              .kind = PartKind::box,
                              .rect = QRect(0, y, width, h),
                              .text = title,
                              .onClick = [this, goal] { if (onPick_) onPick_(goal); },
                              .cursor = Qt::PointingHandCursor,
                              .washOnHover = true,
                              .onDrag = [this, goal] { startGoalDrag(const_cast<GoalUpstreamList*>(this), goal); }});
            // The visible text is a second part after the box, centred vertically in it; it has no
            // key or handlers of its own.
            parts->push_back({.kind = PartKind::text, .rect = QRect(6, y + (h - textH) / 2, textW, textH),
                              .text = title, .role = GoalText::body, .wrap = true});
        }
        y += h;
    }
    return y;
}

GoalBusyRing::GoalBusyRing(QWidget* parent) : QWidget(parent), timer_(makeUiTimer(this)) {
    setFixedSize(18, 18);
    connect(timer_, &UiTimer::timeout, this, [this] { tick(); });
}

void GoalBusyRing::showEvent(QShowEvent*) {
    // With reduced motion the timer is never started, so tick never runs and the arc rests at its
    // initial 90 degrees.
    if (!reducedMotion()) timer_->start(std::chrono::milliseconds(80));
}

void GoalBusyRing::hideEvent(QHideEvent*) { timer_->stop(); }

void GoalBusyRing::tick() {
    // Adding 360 before the remainder keeps the angle in 0 to 359: 90, 60, 30, 0, then 330. Twelve
    // steps of 80 ms make a turn in about a second.
    angle_ = (angle_ - 30 + 360) % 360;
    update();
    // Each tick arms the next one by hand, and a hidden ring does not arm it again.
    if (isVisible()) timer_->start(std::chrono::milliseconds(80));
}

void GoalBusyRing::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 px pen is centred on the path, so the inset keeps the stroke inside the widget: 18 px
    // leaves a 14 px circle.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(t.lineSoft, 2));
    p.drawEllipse(box);
    QPen arc(t.ink2, 2);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
    // negative span runs 100 degrees clockwise from angle_, and as tick lowers angle_ the arc also
    // turns clockwise.
    p.drawArc(box, angle_ * 16, -100 * 16);
}

} // namespace zp
