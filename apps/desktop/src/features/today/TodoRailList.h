#pragma once

#include "apps/desktop/src/foundation/controls/KeyedListModel.h"
#include "apps/desktop/src/foundation/controls/PriorityHoverBubble.h"
#include "apps/desktop/src/foundation/controls/RailListView.h"
#include "apps/desktop/src/features/today/TodayRailBits.h"
#include "core_domain/Enums.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// One line of the rail's to-do list: a due date's header, the gap before the undated ones, or
// a to-do.
struct TodoRailRow {
    enum class Kind { header, gap, entry };
    Kind kind = Kind::entry;
    // "rail-todo-group-" + date, "rail-todo-group-undated" or "rail-todo-" + id.
    QString key;
    std::string todoId;
    QString title;
    QString due; // the due date, empty when there is none
    std::optional<Quadrant> quadrant;
    // A timed plan item holds it: shown read-only, no drag, no plan button.
    bool scheduled = false;
    bool operator==(const TodoRailRow&) const = default;
};

// The parts of a row that show something or take a click, in the pool table's manner: a hit is
// a row and a part, and every part has its rectangle.
enum class TodoRailPart { row, mark, badge, title, due, status, plan };

// The rows as a flat list; a change inserts, removes or changes only the rows that differ.
class TodoRailModel : public KeyedListModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, PayloadRole };

    explicit TodoRailModel(QWidget* context);
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // More to-dos follow the rows: the view asks for them as it nears the end.
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;
    void setFetcher(std::function<bool()> canFetch, std::function<void()> fetch);

    void setRows(std::vector<TodoRailRow> rows);
    const TodoRailRow& rowAt(int row) const { return rows_[std::size_t(row)]; }
    // -1 when no row has the key.
    int rowOf(const QString& key) const;
    // The texts that carry words changed (a language switch): every row is told, none rebuilt.
    void relabel();

private:
    QString accessibleText(const TodoRailRow& row) const;

    QPointer<QWidget> context_;
    std::vector<TodoRailRow> rows_;
    QHash<QString, int> index_;
    std::function<bool()> canFetch_;
    std::function<void()> fetch_;
};

class TodoRailView;

// Paints a row from the theme tokens and the strings at paint time. Title lines are measured
// once per title, width and font.
class TodoRailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TodoRailDelegate(TodoRailView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // False when the fonts are the ones in use already.
    bool syncFonts();
    // The part's rectangle for a row laid in rowRect; empty when the row does not show it.
    QRect partRect(const TodoRailRow& row, QRect rowRect, TodoRailPart part) const;
    // The title's lines in a row of that width, the last one cut with an ellipsis.
    const QStringList& titleLines(const TodoRailRow& row, int rowWidth) const;
    int heightOf(const TodoRailRow& row, int rowWidth) const;
    // Rows painted since the list was made: the list paints only what is in sight.
    int paintedRows() const { return painted_; }

    static constexpr int planSize = 20;
    static constexpr int bottomGap = 4;
    static constexpr int metaGap = 2;

private:
    struct Fonts {
        QFont mark, mono, title;
        int markAdvance = 0, titleLine = 0, monoHeight = 0, minTitle = 0;
    };
    int monoWidth(const QString& text) const;
    // The mark and badge before the title; the status or plan button after everything.
    int leadWidth(const TodoRailRow& row) const;
    int sideWidth(const TodoRailRow& row) const;
    // The due date and status under the title rather than beside it.
    bool stacked(const TodoRailRow& row, int rowWidth) const;
    // Stacked, and the due date and "Scheduled" need a line each.
    bool statusBelowDue(const TodoRailRow& row, int rowWidth) const;
    int titleLineCount(const TodoRailRow& row, int rowWidth) const;
    int dueWidth(const TodoRailRow& row, int rowWidth) const;
    int titleWidth(const TodoRailRow& row, int rowWidth) const;
    void paintPlanIcon(QPainter* p, QRect at, bool hovered) const;
    void paintBadge(QPainter* p, QRect at, Quadrant quadrant) const;

    TodoRailView* view_;
    Fonts fonts_;
    QFont lastBase_;
    double lastScale_ = 0;
    mutable QHash<QString, QStringList> lines_;
    mutable QHash<QString, int> counts_;
    mutable QHash<QString, int> monoWidths_;
    mutable QHash<QString, QPixmap> marks_;
    mutable int painted_ = 0;
};

// The list: only the rows in sight are painted, and its height is that of its first rows.
// Arrows move between the to-dos, Enter or Space plans the current one, a press and a move
// drags it onto the grid, and pointing at a badge opens the priority bubble.
class TodoRailView : public RailListView {
    Q_OBJECT
public:
    using Plan = std::function<void(const std::string& todoId)>;

    TodoRailView(TodoRailModel* model, Plan plan, QWidget* parent);
    TodoRailModel* railModel() const { return model_; }
    TodoRailDelegate* delegate() const { return delegate_; }

    // In the viewport's coordinates, after scrolling the row into sight; empty when there is no
    // such row or it does not show the part.
    QRect partRect(const QString& key, TodoRailPart part);
    // What the part shows: the title whole, the due text, the status.
    QString partText(const QString& key, TodoRailPart part) const;
    // The title's lines as painted.
    QStringList titleLines(const QString& key) const;
    // What dragging the row carries; none for a scheduled to-do or a header.
    std::optional<DragStart> dragStart(const QString& key) const;
    // A press and a move to at: true when that starts a drag.
    static bool startsDrag(QPoint pressAt, QPoint at, Qt::MouseButtons held);
    // The badge widget that stands over the hovered row's marks, while there is one.
    PriorityHoverBubble* hoverBadge() const { return badge_; }
    // Whether the pointer is over that part of that row.
    bool isHovered(int row, TodoRailPart part) const { return hoverRow_ == row && hoverPart_ == part; }
    // The current row is ringed while the keyboard works the list, not after a click.
    bool showsFocusRing() const { return hasFocus() && keyboardFocus_; }

    // Rows that fit before the list scrolls on its own.
    static constexpr int shownRows = 12;

protected:
    int rowHeight(int row, int width) const override;
    bool syncFont() override;
    // The badge stands over a row's marks, which may move.
    void remeasure() override { dropBadge(); }
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Hit {
        int row = -1;
        TodoRailPart part = TodoRailPart::row;
    };
    Hit hitAt(QPoint pos) const;
    void setHover(Hit hit);
    void placeBadge(int row);
    void dropBadge();

    TodoRailModel* model_;
    TodoRailDelegate* delegate_;
    Plan plan_;
    int hoverRow_ = -1;
    TodoRailPart hoverPart_ = TodoRailPart::row;
    std::optional<QPoint> pressAt_;
    int pressRow_ = -1;
    TodoRailPart pressPart_ = TodoRailPart::row;
    QPointer<PriorityHoverBubble> badge_;
    QString badgeKey_;
    bool keyboardFocus_ = false;
};

} // namespace zp
