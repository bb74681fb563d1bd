#pragma once

#include <QDate>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zp {

struct GanttMilestone {
    std::string id;
    std::string title;
    std::optional<std::string> targetDate;
    std::optional<std::string> startDate;
};

struct GanttProject {
    std::string id;
    std::string name;
    std::optional<std::string> startDate;
    std::optional<std::string> endDate;
    std::vector<GanttMilestone> milestones;

    // Tasks without a target date, which the chart cannot draw.
    int unscheduledCount() const;
};

enum class GanttDragEdge { start, end };

// What a finished drag asks the owner to save.
struct GanttRangeReport {
    std::string milestoneId;
    std::optional<QDate> startDate; // none keeps a task without a start date without one
    QDate targetDate;

    bool operator==(const GanttRangeReport&) const = default;
};

struct GanttDayRange {
    QDate first;
    QDate last;

    bool operator==(const GanttDayRange&) const = default;
};

namespace gantt {

// Days are UTC calendar dates, so a day is always 24 hours and differences are whole.
// Exactly "YYYY-MM-DD" after trimming, and a real day.
std::optional<QDate> parseDay(const std::optional<std::string>& text);
// The earliest and latest readable date of every project and task.
std::optional<GanttDayRange> visibleRange(const std::vector<GanttProject>& projects);
// "YYYY-MM-DD".
QString dayText(const QDate& day);

QString barKey(const std::string& projectId);
QString blockKey(const std::string& milestoneId);
QString handleStartKey(const std::string& milestoneId);
QString handleEndKey(const std::string& milestoneId);
QString unscheduledKey(const std::string& projectId);

inline constexpr double rowHeightProject = 34;
inline constexpr double rowHeightTask = 26;
inline constexpr double headerHeight = 18;
inline constexpr double headerGap = 6;
inline constexpr double handleWidth = 8;

} // namespace gantt

// The edge drag of one task: begin, update, end or cancel. Holds nothing else, so a chart
// rebuilt with new projects keeps the drag going.
class GanttDragController {
public:
    // Records the task when its target date reads; returns whether a drag began.
    bool begin(const std::vector<GanttProject>& projects, const std::string& milestoneId, GanttDragEdge edge);
    // Adds horizontal movement, only for the task being dragged.
    bool update(const std::string& milestoneId, double dx);
    // The shifted start and end while a drag runs.
    std::optional<GanttDayRange> preview(double dayWidth) const;
    // Clears the drag; reports only a move of at least one day of a task still shown.
    std::optional<GanttRangeReport> end(const std::vector<GanttProject>& projects, double dayWidth);
    void cancel();

    bool active() const { return id_.has_value(); }
    const std::optional<std::string>& milestoneId() const { return id_; }
    double distance() const { return distance_; }

private:
    std::optional<std::string> id_;
    std::optional<GanttDragEdge> edge_;
    std::optional<QDate> start_;
    std::optional<QDate> end_;
    double distance_ = 0;
};

// Where each element of the chart sits, in chart coordinates before sideways scrolling
// (the timeline starts at nameWidth).
struct GanttElement {
    enum class Kind { bar, block, handleStart, handleEnd, note };
    Kind kind;
    QString key;
    QRectF rect;
    int projectIndex;
    int milestoneIndex; // -1 for a project's bar and note
};

struct GanttRow {
    double top;
    double height;
    int projectIndex;
    int milestoneIndex; // -1 for the project row
};

struct GanttLayout {
    std::optional<GanttDayRange> range; // none: only the empty box
    std::optional<GanttDayRange> dataRange; // the range before a drag's preview widened it
    double nameWidth = 0;
    double timelineWidth = 0;
    double height = 0;
    std::vector<GanttRow> rows;
    std::vector<GanttElement> elements; // in row order
};

GanttLayout layoutGantt(const std::vector<GanttProject>& projects, double dayWidth, double nameWidth,
                        const std::optional<std::string>& draggedId, const std::optional<GanttDayRange>& preview);

// Moves one task's block and handles in a layout made by layoutGantt to the preview (to its
// stored dates without one), as a whole layout would place them, and leaves the rest alone.
// Returns the area that changed in chart coordinates (empty when nothing moved), or none when
// the range changes too, which moves every element: then only a whole layout will do.
std::optional<QRectF> moveDraggedTask(GanttLayout& layout, const std::vector<GanttProject>& projects, double dayWidth,
                                      const std::string& taskId, const std::optional<GanttDayRange>& preview);

} // namespace zp
