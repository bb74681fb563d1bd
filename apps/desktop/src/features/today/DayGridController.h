#pragma once

#include "apps/desktop/src/foundation/dialogs/SlotDialogTypes.h"
#include "apps/desktop/src/features/today/SlotLayout.h"
#include "core_data/stores/TimelineStore.h"
#include "core_db/tables/PlanItemTable.h"
#include "core_domain/Enums.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace zp {

class AppLocalizations;
class ProviderContainer;
class ZenPlotRepositories;
struct LearningProgressKey;

// A running resize of one entry's start or end.
struct ResizeState {
    std::string id;
    SlotEdge edge = SlotEdge::start;
    // A horizontal drag of an edge handle (minutes); else a vertical drag (handles, hours).
    bool horizontal = false;
    bool hours = false;
    int storedStart = 0;
    int storedEnd = 0;
    int previewStart = 0;
    int previewEnd = 0;
    double anchorY = 0;
    int anchorMinute = 0;
    double dragY = 0;
    double dragX = 0;
    double quarterWidth = 1;
};

// A plan item put on the grid from a to-do that is still found: the to-do's state.
struct SourceTodoState {
    bool done = false;
    std::string todoId;
    bool operator==(const SourceTodoState&) const = default;
};

// The decisions of one day's grid: what a right click, a drop or a tile's quick action
// means, over the rows of the last refresh. The view turns pointer positions into the grid
// area's coordinates and calls in; every write goes through one path that shows its failure.
class DayGridController {
public:
    DayGridController(ProviderContainer& container, QWidget* view, std::string date);

    // Reads the day's rows, today and the window again; false while the rows have no data.
    bool refresh();
    bool hasData() const { return hasData_; }
    const std::string& date() const { return date_; }
    // The grid shows another day; the caller refreshes.
    void setDate(std::string date);
    const DayWindow& window() const { return window_; }
    const std::string& today() const { return today_; }
    // A new object after each refresh, so painters can tell a new layout by identity.
    std::shared_ptr<const SlotLayout> layout() const { return layout_; }
    const std::vector<GridEntry>& entries() const { return entries_; }
    const PlanItemData* rowOf(const std::string& id) const;
    bool isFuture() const { return future_; }
    bool isBusy() const { return busy_; }
    void setMinimal(bool minimal) { minimal_ = minimal; }
    bool isMinimal() const { return minimal_; }

    // The quarter hour under a right click at y, kept within the window.
    int minuteAt(double y) const;
    // The minute a payload of the kind lands on when the dragged image's top is at y.
    int dropMinuteAt(const QString& kind, double topLeftY) const;
    // The end of a moved entry: its length from the minute, cut at the window's end.
    int endFor(int minute, int duration) const;

    void onContextMenu(int minute);
    void onDrop(const QString& payload, double topLeftY);

    // Quick actions of the tiles.
    void setQuadrant(const std::string& planItemId, Quadrant quadrant);
    void toggleStatus(const std::string& planItemId);
    void toggleSourceTodo(const std::string& todoId, bool done);

    // Selection: the first tap selects, a tap on the selected entry opens its details.
    std::optional<std::string> selectedId() const { return selected_; }
    void select(const std::string& planItemId);
    void clearSelection();
    void onTap(const std::string& planItemId);
    // A key on the focused head tile; true when handled. Repeats are ignored.
    bool onKey(const std::string& planItemId, int key, bool autoRepeat);
    // Delete or Backspace anywhere in the grid.
    void deleteSelected();
    void openDetail(const std::string& planItemId);
    void confirmDelete(const std::string& planItemId);
    // A head tile's drag ended; unaccepted with the image outside the grid, it deletes.
    void onDragEnded(const std::string& planItemId, bool accepted, const QPoint& imageTopLeftGlobal,
                     const QRect& gridGlobal);
    void deleteByDragOut(const std::string& planItemId);
    // Double click: the range dialog over the entry's own times, without reminder boxes.
    void editRange(const std::string& planItemId);
    // Called after the selection changed; focus tells the view to focus the entry's head.
    void setSelectionListener(std::function<void(bool focus)> listener) { selectionListener_ = std::move(listener); }

    // Resizing. The preview starts from the stored minutes (not the part the window shows) and
    // the release writes only the moved edge.
    void beginResize(const std::string& planItemId, SlotEdge edge, double anchorY);
    void updateResize(const std::string& planItemId, double dy);
    void beginEdgeResize(const std::string& planItemId, SlotEdge edge, double quarterWidth);
    void updateEdgeResize(const std::string& planItemId, double dx);
    void beginEdgeVerticalResize(const std::string& planItemId, SlotEdge edge, double originY);
    void updateEdgeVerticalResize(const std::string& planItemId, double dy);
    void endResize(const std::string& planItemId);
    void cancelResize();
    const std::optional<ResizeState>& resizeState() const { return resize_; }
    // The tile of a segment: at its exact minutes, or following a running resize.
    QRectF segmentRectFor(const SlotSegment& segment, double width) const;
    void setResizeListener(std::function<void(const std::string& id)> listener) { resizeListener_ = std::move(listener); }

    std::optional<SourceTodoState> sourceTodoOf(const PlanItemData& row) const;
    // "Section 2 of 5 · 1 completed" for a learning entry; none when a step finds nothing.
    std::optional<QString> learningProgressLabel(const GridEntry& entry, const AppLocalizations& l10n) const;
    // The section-progress keys the labels read, so the view can follow them.
    const std::set<std::pair<std::string, std::string>>& progressKeysRead() const { return progressKeys_; }

    // Runs a write; a failure is printed and shown as "Write failed: …". True when it went through.
    bool write(const QString& tag, const std::function<void()>& step);

private:
    // write() with the busy flag held, so right clicks and drops wait for it.
    bool guard(const QString& tag, const std::function<void()>& step);
    TimelineStore& store();
    void scheduleTodo(const Todo& todo, const SlotRange& range);
    void scheduleHabit(const HabitData& habit, const SlotRange& range);
    std::vector<HabitData> activeHabits() const;
    std::vector<Todo> openTodos() const;
    std::optional<int> nowMinuteIfToday() const;

    ProviderContainer& container_;
    QPointer<QWidget> view_;
    std::string date_;
    std::shared_ptr<ZenPlotRepositories> repos_;
    std::unique_ptr<TimelineStore> store_;
    DayWindow window_;
    std::string today_;
    std::vector<PlanItemData> rows_;
    // Index into rows_ by id: every tile asks for its row on each refresh.
    std::unordered_map<std::string, std::size_t> rowIndex_;
    std::vector<GridEntry> entries_;
    std::shared_ptr<const SlotLayout> layout_;
    bool hasData_ = false;
    bool future_ = false;
    bool minimal_ = false;
    bool busy_ = false;
    mutable std::set<std::pair<std::string, std::string>> progressKeys_;
    std::optional<std::string> selected_;
    std::function<void(bool)> selectionListener_;
    std::optional<ResizeState> resize_;
    std::function<void(const std::string&)> resizeListener_;
    bool startResize(const std::string& planItemId, SlotEdge edge);
    void movePreview(int minute);
    void resizeMoved();
};

std::optional<Quadrant> quadrantOfRow(const PlanItemData& row);

// The local minute of the day now.
int currentMinuteOfDay();

} // namespace zp
