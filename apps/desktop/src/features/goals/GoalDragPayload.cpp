/*
 * Carries a goal from one widget to another by drag and drop, as an id rather than as the goal
 * itself. startGoalDrag packs the id into private mime data and draws the label; GoalDropFilter
 * catches the events on the receiving widget and hands them to GoalDropTarget. The target checks
 * the data on entry and again on the drop, then looks the id up among the goals it is given and
 * passes the match to the add action. The hover begins in enter and ends with leave or drop.
 */
#include "apps/desktop/src/features/goals/GoalDragPayload.h"

#include "apps/desktop/src/foundation/theme/AppTheme.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/controls/TextFit.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace zp {

namespace {

const QString kPrefix = QStringLiteral("goal://");
const QString kPayloadFormat = QStringLiteral("application/x-zenplot-drag");
const QString kProcessFormat = QStringLiteral("application/x-zenplot-drag-process");

QByteArray processMark() { return QByteArray::number(QCoreApplication::applicationPid()); }

} // namespace

QString goalDragPayloadFor(const QString& goalId) { return kPrefix + goalId; }

std::optional<QString> goalIdFromDragPayload(const QString& payload) {
    if (!payload.startsWith(kPrefix, Qt::CaseSensitive) || payload.size() <= kPrefix.size()) return std::nullopt;
    return payload.mid(kPrefix.size());
}

std::unique_ptr<QMimeData> goalDragMimeData(const QString& goalId) {
    auto data = std::make_unique<QMimeData>();
    data->setData(kPayloadFormat, goalDragPayloadFor(goalId).toUtf8());
    data->setData(kProcessFormat, processMark());
    return data;
}

std::optional<QString> goalDragPayloadOf(const QMimeData* data) {
    // The private format alone is not enough: a second running copy of the program would offer it
    // too, so the process id has to match as well. A missing mark reads as empty and fails the
    // comparison.
    if (!data || !data->hasFormat(kPayloadFormat) || data->data(kProcessFormat) != processMark()) return std::nullopt;
    return QString::fromUtf8(data->data(kPayloadFormat));
}

void startGoalDrag(QWidget* source, const GoalRow& goal) {
    const ThemeTokens& t = ThemeTokens::of(source);
    const QString title = QString::fromStdString(goal.title);
    const QFont font = fontOf(sansFamilies(), 13);
    const QFontMetrics fm(font);
    // The text gets at most 320 of width plus 10 at each side: a title 400 wide makes a label 340
    // wide and is fitted into 320.
    const QSize size(std::min(fullTextWidth(font, title), 320) + 20, fm.height() + 12);
    const qreal dpr = source->devicePixelRatioF();
    // The pixmap has size * dpr real pixels, but once the ratio is set the painter works in
    // logical units, so the numbers below need no scaling.
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the drag.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(t.line, 1));
        p.setBrush(t.card);
        // Half a unit inwards, so the border of width 1 lies wholly inside the pixmap.
        p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
        p.setFont(font);
        p.setPen(t.ink);
        p.drawText(QRect(10, 0, size.width() - 20, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fittedText(font, title, size.width() - 20));
    }
    auto* drag = new QDrag(source);
    // QDrag takes ownership of the mime data, hence the release.
    drag->setMimeData(goalDragMimeData(QString::fromStdString(goal.id)).release());
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(0, 0));
    drag->exec(Qt::CopyAction);
}

GoalDropTarget::GoalDropTarget(std::function<std::vector<GoalRow>()> upstreamGoals,
                               std::function<void(const GoalRow&)> onAdd, std::function<void(bool)> onHoverChanged)
    : upstreamGoals_(std::move(upstreamGoals)), onAdd_(std::move(onAdd)), onHoverChanged_(std::move(onHoverChanged)) {}

bool GoalDropTarget::enter(const QMimeData* data) {
    const auto payload = goalDragPayloadOf(data);
    const bool accepted = payload && goalIdFromDragPayload(*payload);
    setHovering(accepted);
    return accepted;
}

void GoalDropTarget::leave() { setHovering(false); }

bool GoalDropTarget::drop(const QMimeData* data) {
    setHovering(false);
    const auto payload = goalDragPayloadOf(data);
    const auto id = payload ? goalIdFromDragPayload(*payload) : std::nullopt;
    if (!id) return false;
    const std::string wanted = id->toStdString();
    // Fetched at the drop, so a goal that left the upstream list during the drag is not added.
    const std::vector<GoalRow> goals = upstreamGoals_();
    for (const GoalRow& goal : goals)
        if (goal.id == wanted) {
            onAdd_(goal);
            return true;
        }
    return false;
}

void GoalDropTarget::setHovering(bool hovering) {
    // Only a change is reported: leaving after a refused entry calls nothing.
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    if (onHoverChanged_) onHoverChanged_(hovering);
}

GoalDropFilter::GoalDropFilter(QWidget* widget, std::shared_ptr<GoalDropTarget> target)
    : QObject(widget), target_(std::move(target)) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool GoalDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        if (target_->enter(e->mimeData())) e->acceptProposedAction();
        else e->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Moves reuse the answer given on entry, without parsing the data again.
        if (target_->hovering()) e->acceptProposedAction();
        else e->ignore();
        return true;
    }
    case QEvent::DragLeave: target_->leave(); return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (target_->drop(e->mimeData())) e->acceptProposedAction();
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

} // namespace zp
