#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;

namespace zp {

class TodoPoolModel;
struct PoolRow;
struct ThemeTokens;

// The fixed column widths of the pool table; the title takes what is left.
struct PoolColumns {
    static constexpr int done = 34;
    static constexpr int importance = 80;
    static constexpr int urgency = 80;
    static constexpr int due = 96;
    static constexpr int action = 132;
};

// The parts of a row that show something or take a click.
enum class PoolCell { tick, doneMark, title, scheduled, importance, urgency, due, plan, remove };

// The pool table: a head row and one painted row per to-do the model has read, drawn from the
// theme and the strings at paint time. It grows to its rows (the page's scroll moves it) and asks
// the model for the next batch when its visible part nears the last row read. Only the row
// whose title is edited gets a widget, the one line editor. It writes nothing: clicks become
// the callbacks.
class TodoPoolTable : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const std::string&)> plan, remove, complete, uncomplete, pickDue;
        std::function<void(const std::string&, const QString&)> rename;
        std::function<void(const std::string&, bool importanceAxis, bool chosen)> reclassify;
    };

    TodoPoolTable(TodoPoolModel& model, Callbacks callbacks, QWidget* parent = nullptr);
    ~TodoPoolTable() override;

    // In the table's coordinates; empty when the row is not read or the part is not shown.
    QRect rowRect(const std::string& id) const;
    QRect cellRect(const std::string& id, PoolCell cell) const;
    // Whether the part takes a click (or, for the title, typing) now.
    bool cellEnabled(const std::string& id, PoolCell cell) const;
    // What the part shows: the title includes typing in progress.
    QString cellText(const std::string& id, PoolCell cell) const;

    // Opens the one title editor on the row, committing the row edited before.
    QLineEdit* editTitle(const std::string& id);
    QLineEdit* editor() const { return editor_; }
    // The menu of an axis cell for that row: the positive choice, then the negative one.
    QMenu* axisMenu(const std::string& id, bool importance);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Metrics;
    struct Hit {
        int row = -1;
        std::optional<PoolCell> cell;
        bool operator==(const Hit&) const = default;
    };

    void measure();
    void relayout();
    int rowHeight(const PoolRow& row) const;
    QRect rowRectAt(int row) const;
    QRect cellRectAt(int row, PoolCell cell) const;
    bool enabledAt(int row, PoolCell cell) const;
    QString textAt(int row, PoolCell cell) const;
    Hit hitAt(const QPoint& pos) const;
    void paintHead(class QPainter& p, const ThemeTokens& t);
    void paintRow(class QPainter& p, const ThemeTokens& t, int row);
    void activate(int row, PoolCell cell);
    void placeEditor();
    void commitEditor();
    void closeEditor();
    void styleEditor();
    void scheduleFetch();
    void fetchIfNear();

    TodoPoolModel& model_;
    Callbacks callbacks_;
    std::unique_ptr<Metrics> metrics_;
    // tops_[r] is the top of row r; the last entry is the bottom of the last row.
    std::vector<int> tops_;
    Hit hovered_, pressed_;
    bool fetchQueued_ = false;
    QLineEdit* editor_;
    std::optional<std::string> editorId_;
    QPointer<QMenu> menu_;
};

} // namespace zp
