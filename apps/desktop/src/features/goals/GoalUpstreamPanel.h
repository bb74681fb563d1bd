#pragma once

#include "apps/desktop/src/features/goals/GoalPaintedList.h"
#include "core_data/stores/GoalStore.h"

#include <QFrame>
#include <QPoint>

#include <functional>
#include <optional>
#include <vector>

namespace zp {

class ShellLabel;

// The open goals one level up, beside the month and week goal lists. It shows what the page
// gives it and reports clicks; each item also drags its "goal://" payload.
class GoalUpstreamPanel : public QFrame {
    Q_OBJECT
public:
    struct Config {
        GoalKind kind = GoalKind::yearly;
        QString title;
        QString hint;
        QString emptyLabel;
        std::vector<GoalRow> goals;
        std::function<void(const GoalRow&)> onPick; // not awaited
        bool loading = false;
        std::optional<QString> errorText;
    };
    explicit GoalUpstreamPanel(Config config, QWidget* parent = nullptr);

    static QString panelKey(GoalKind kind);
    static QString itemKey(GoalKind kind, const QString& goalId);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Config config_;
    ShellLabel* title_;
};

// The listed goals, painted as one view: a click on an item picks it, a drag carries it. Items
// keep their keys (GoalUpstreamPanel::itemKey) as parts.
class GoalUpstreamList : public GoalPaintedList {
    Q_OBJECT
public:
    GoalUpstreamList(GoalKind kind, std::vector<GoalRow> goals, std::function<void(const GoalRow&)> onPick,
                     QWidget* parent);

protected:
    int arrange(int width, std::vector<Part>* parts) const override;

private:
    GoalKind kind_;
    std::vector<GoalRow> goals_;
    std::function<void(const GoalRow&)> onPick_;
};

class UiTimer;

// The small busy ring shown while a list loads; its arc turns while shown, unless motion is
// reduced.
class GoalBusyRing : public QWidget {
public:
    explicit GoalBusyRing(QWidget* parent);
    QSize sizeHint() const override { return {18, 18}; }
    int angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void tick();

    UiTimer* timer_;
    int angle_ = 90;
};

} // namespace zp
