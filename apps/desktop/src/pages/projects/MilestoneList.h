#pragma once

#include "apps/desktop/src/widgets/common/PaintedRowsAccessible.h"
#include "core_data/stores/ProjectStore.h"

#include <QAbstractListModel>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zp {

class EscapeField;

// A card's tasks with what a line shows besides the row itself: selected, overdue.
class MilestoneListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SelectedRole, OverdueRole, AchievedRole };
    using QAbstractListModel::QAbstractListModel;

    // The same ids in the same order change only the rows that differ; anything else resets.
    void setTasks(const std::vector<MilestoneRow>& tasks, const QString& today,
                  const std::optional<std::string>& selectedId);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const MilestoneRow& task(int row) const { return rows_[static_cast<std::size_t>(row)].task; }
    bool selected(int row) const { return rows_[static_cast<std::size_t>(row)].selected; }
    bool overdue(int row) const { return rows_[static_cast<std::size_t>(row)].overdue; }
    int rowOf(const std::string& id) const;
    int count() const { return static_cast<int>(rows_.size()); }

private:
    struct Line {
        MilestoneRow task;
        bool selected = false;
        bool overdue = false;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> rows_;
};

// The parts of a task line that show something or take a click.
enum class MilestonePart { line, marker, done, title, overdue, achieved, range, reschedule };

// A card's task lines, painted from the model and the theme at paint time: selection marker,
// tick, title, overdue/done marks, dates and the reschedule button. Only the line whose title is
// being edited gets a widget, the one title field. It writes nothing: the actions do.
// Keyboard: Up/Down pick the line, Left/Right its part, Enter or Space act on it, F2 edits.
class MilestoneListView : public QWidget, public PaintedRows {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const MilestoneRow&, bool achieved)> setAchieved;
        // The message is shown by the card; the field closes either way.
        std::function<void(const MilestoneRow&, const QString& title)> rename;
        std::function<void(const MilestoneRow&)> reschedule;
        std::function<void(const std::string& id)> select;
    };

    MilestoneListView(MilestoneListModel* model, Actions actions, QWidget* parent);

    MilestoneListModel* model() const { return model_; }
    int rowHeight() const;

    // In the view's coordinates; empty when there is no such line or the part is not drawn.
    QRect partRect(const std::string& id, MilestonePart part) const;
    QString partText(const std::string& id, MilestonePart part) const;
    // The same through the keys the page gives its parts ("project-milestone-range-" + id …).
    QRect rectOf(const QString& key) const;
    QString textOf(const QString& key) const;

    void beginEditing(const std::string& id);
    bool editing() const { return !editedId_.empty(); }
    const std::string& editedId() const { return editedId_; }
    EscapeField* editor() const { return editor_; }

    void setCurrent(const std::string& id, MilestonePart part);
    std::optional<std::string> currentId() const { return currentId_; }
    MilestonePart currentPart() const { return currentPart_; }

    int paintedRowCount() const override;
    QString paintedRowName(int row) const override;
    QRect paintedRowRect(int row) const override;
    int paintedCurrentRow() const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Metrics {
        QFont title, mark, range, button;
        int height = 0;
        int rangeWidth = 0;
        int actionWidth = 0;
        int overdueWidth = 0;
        int achievedWidth = 0;
        int buttonWidth = 0;
        int buttonHeight = 0;
        QString overdue, achieved, reschedule;
        // Laid out once: shaping text is most of what painting a line costs.
        QStaticText overdueText, achievedText, rescheduleText;
    };
    // A painted line's texts, laid out when first painted and kept until the line changes.
    struct LineText {
        bool ready = false;
        int titleWidth = 0;
        QStaticText title, range;
    };
    struct Hit {
        std::string id;
        MilestonePart part = MilestonePart::line;
        bool operator==(const Hit&) const = default;
    };

    void measure();
    const LineText& lineText(int row) const;
    void forgetText(int from, int to);
    QRect rowRect(int row) const;
    QRect partRectAt(int row, MilestonePart part) const;
    QString partTextAt(int row, MilestonePart part) const;
    std::optional<Hit> hitAt(const QPoint& pos) const;
    std::vector<MilestonePart> keyParts(int row) const;
    void activate(int row, MilestonePart part);
    void updatePart(const std::optional<Hit>& hit);
    void moveCurrent(int rows, int parts);
    void modelChanged();
    void placeEditor();
    void commit();
    void stopEditing();

    MilestoneListModel* model_;
    Actions actions_;
    Metrics m_;
    mutable std::vector<LineText> texts_;
    // The tick box, ticked and not, drawn once for the colours it was drawn in.
    struct Box {
        QPixmap pixmap;
        QColor fill, edge, glyph;
        qreal ratio = 0;
    };
    mutable Box boxes_[2];
    const QPixmap& box(bool done) const;
    std::optional<Hit> hovered_, pressed_;
    std::optional<std::string> currentId_;
    MilestonePart currentPart_ = MilestonePart::done;
    // The one line being edited, and the title it started from.
    std::string editedId_;
    QString editedFrom_;
    bool saving_ = false;
    EscapeField* editor_ = nullptr;
};

} // namespace zp
