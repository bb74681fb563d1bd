#include "apps/desktop/src/widgets/goals/GoalUpstreamPanel.h"

#include "apps/desktop/src/widgets/common/ReducedMotion.h"
#include "apps/desktop/src/widgets/common/UiTimer.h"
#include "apps/desktop/src/widgets/goals/GoalDragPayload.h"
#include "apps/desktop/src/widgets/goals/GoalStyle.h"
#include "apps/desktop/src/widgets/review/ReviewStyle.h"
#include "core_domain/GoalEnums.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zp {

namespace {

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
    column->addWidget(goalLabel(QStringLiteral("goal-upstream-title-") + code, config_.title, GoalText::heading, this));
    column->addWidget(new RuleLine(this));
    auto* hint = goalLabel(QStringLiteral("goal-upstream-hint-") + code, config_.hint, GoalText::meta, this);
    hint->setWordWrap(true);
    column->addWidget(hint);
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
        for (const GoalRow& goal : config_.goals)
            column->addWidget(new GoalUpstreamItem(config_.kind, goal, config_.onPick, this));
    }
}

void GoalUpstreamPanel::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.line, 1));
    p.setBrush(t.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

GoalUpstreamItem::GoalUpstreamItem(GoalKind kind, GoalRow goal, std::function<void(const GoalRow&)> onPick,
                                   QWidget* parent)
    : QWidget(parent), goal_(std::move(goal)), onPick_(std::move(onPick)) {
    setObjectName(GoalUpstreamPanel::itemKey(kind, QString::fromStdString(goal_.id)));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString::fromStdString(goal_.title));
    auto* row = new QVBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    auto* title = goalLabel(QString(), QString::fromStdString(goal_.title), GoalText::body, this);
    title->setWordWrap(true);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title);
}

QSize GoalUpstreamItem::sizeHint() const { return QWidget::sizeHint().expandedTo({0, 28}); }

void GoalUpstreamItem::paintEvent(QPaintEvent*) {
    if (!hovered_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeTokens::of(this).wash2);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
}

void GoalUpstreamItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressAt_ = event->position().toPoint();
}

void GoalUpstreamItem::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_ || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - *pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    pressAt_.reset();
    startGoalDrag(this, goal_);
}

void GoalUpstreamItem::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressAt_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressAt_.reset();
    if (click && onPick_) onPick_(goal_);
}

void GoalUpstreamItem::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void GoalUpstreamItem::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

GoalBusyRing::GoalBusyRing(QWidget* parent) : QWidget(parent), timer_(makeUiTimer(this)) {
    setFixedSize(18, 18);
    connect(timer_, &UiTimer::timeout, this, [this] { tick(); });
}

void GoalBusyRing::showEvent(QShowEvent*) {
    if (!reducedMotion()) timer_->start(std::chrono::milliseconds(80));
}

void GoalBusyRing::hideEvent(QHideEvent*) { timer_->stop(); }

void GoalBusyRing::tick() {
    angle_ = (angle_ - 30 + 360) % 360;
    update();
    if (isVisible()) timer_->start(std::chrono::milliseconds(80));
}

void GoalBusyRing::paintEvent(QPaintEvent*) {
    const ThemeTokens& t = ThemeTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(t.lineSoft, 2));
    p.drawEllipse(box);
    QPen arc(t.ink2, 2);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    p.drawArc(box, angle_ * 16, -100 * 16);
}

} // namespace zp
