#pragma once

#include "core_data/stores/GoalStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class QWidget;

namespace zp {

// "goal://" + the id.
QString goalDragPayloadFor(const QString& goalId);
// The id after "goal://" exactly as written (no trimming, case-sensitive prefix); none for any
// other text and for the bare prefix.
std::optional<QString> goalIdFromDragPayload(const QString& payload);

// The payload wrapped in the program's private drag format, marked with this process, so a
// plain text dropped from elsewhere never counts.
std::unique_ptr<QMimeData> goalDragMimeData(const QString& goalId);
// The payload of a drag that came from this process in the private format; none otherwise.
std::optional<QString> goalDragPayloadOf(const QMimeData* data);

// Starts a drag of the goal from the widget: a bordered title label follows the pointer with
// its top-left corner at the pointer.
void startGoalDrag(QWidget* source, const GoalRow& goal);

// What the month and week goal lists do with a dragged goal. The upstream goals are those the
// page shows in its own upstream panel; a dropped id is looked up among them and the first
// match goes to the same add action a click on the panel uses.
class GoalDropTarget {
public:
    GoalDropTarget(std::function<std::vector<GoalRow>()> upstreamGoals, std::function<void(const GoalRow&)> onAdd,
                   std::function<void(bool hovering)> onHoverChanged = {});

    // Whether the drag may hover; an accepted one highlights the target.
    bool enter(const QMimeData* data);
    void leave();
    // True when a goal went to the add action. Ends the hover either way.
    bool drop(const QMimeData* data);
    bool hovering() const { return hovering_; }

private:
    void setHovering(bool hovering);

    std::function<std::vector<GoalRow>()> upstreamGoals_;
    std::function<void(const GoalRow&)> onAdd_;
    std::function<void(bool)> onHoverChanged_;
    bool hovering_ = false;
};

// Routes a widget's drag events to a drop target; the widget accepts drops from then on.
class GoalDropFilter : public QObject {
    Q_OBJECT
public:
    GoalDropFilter(QWidget* widget, std::shared_ptr<GoalDropTarget> target);
    GoalDropTarget& target() const { return *target_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<GoalDropTarget> target_;
};

} // namespace zp
