#pragma once

#include "apps/desktop/src/features/projects/GanttModel.h"

#include <QWidget>

#include <functional>

class QScrollBar;

namespace zp {

// What the owner hands the chart on every rebuild.
struct GanttChartConfig {
    std::vector<GanttProject> projects;
    double dayWidth = 26;
    QString headerLabel;
    QString emptyLabel;
    std::function<QString(int)> unscheduledLabel;
    std::optional<std::string> selectedMilestoneId;
    std::function<void(const std::string&)> onSelectMilestone;
    std::function<void(const std::string&, const std::optional<QString>&, const QString&)> onRangeChanged;
    QString startHandleTooltip;
    QString endHandleTooltip;
};

// One row per project with its span, one per dated task with a block whose edges drag.
// Everything is painted; rectOf tells where an element sits, for tests to aim at.
class GanttChart : public QWidget {
    Q_OBJECT
public:
    explicit GanttChart(QWidget* parent = nullptr);

    void setConfig(GanttChartConfig config);
    const GanttChartConfig& config() const { return config_; }
    GanttDragController& drag() { return drag_; }
    const GanttLayout& layout() const { return layout_; }

    // The element's rectangle in widget coordinates; empty when it is not drawn.
    QRect rectOf(const QString& key) const;
    // "first → last" over the timeline; empty without a range.
    QString headerDates() const;
    int scrollOffset() const;
    void setScrollOffset(int x);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void rebuild();
    // Shows the dragged task at its preview: only its row is laid out and repainted, unless the
    // range moves with it.
    void showDragOf(const std::string& taskId);
    void placeScroll();
    double nameWidth() const;
    QRectF toWidget(const GanttElement& element) const;
    const GanttElement* elementAt(const QPointF& pos) const;
    const GanttMilestone& milestoneOf(const GanttElement& element) const;
    void finishDrag();

    struct Fonts {
        QFont header, mono, name, note, block;
    };
    Fonts fonts_;
    GanttChartConfig config_;
    GanttDragController drag_;
    GanttLayout layout_;
    QScrollBar* scroll_;
    // The press in progress: where it went down and what it hit.
    std::optional<QPointF> pressAt_;
    double lastX_ = 0;
    std::optional<std::string> pressedBlock_;
    bool moved_ = false;
};

} // namespace zp
