#pragma once

#include "core_data/stores/GoalStore.h"

#include <QFrame>
#include <QPoint>

#include <functional>
#include <optional>
#include <vector>

namespace zp {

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

private:
    Config config_;
};

// One listed goal: a click picks it, a drag carries it.
class GoalUpstreamItem : public QWidget {
    Q_OBJECT
public:
    GoalUpstreamItem(GoalKind kind, GoalRow goal, std::function<void(const GoalRow&)> onPick, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    GoalRow goal_;
    std::function<void(const GoalRow&)> onPick_;
    std::optional<QPoint> pressAt_;
    bool hovered_ = false;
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
