#pragma once

#include "apps/desktop/src/features/projects/MilestoneList.h"
#include "apps/desktop/src/foundation/controls/PaintedRowList.h"
#include "core_data/stores/ProjectStore.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QStaticText>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zp {

class EscapeField;
class ProjectCard;

// The cards of the projects page, one under the other, painted by this one widget: each card's
// name, dates, "Planned …" days, task lines and "＋" button. Only what is in sight is painted,
// and nothing is built per card but its state. The one field that edits a name or a task title
// is made on the first edit; a card's add-task form and banner are its own widgets, placed in
// the card while they are open.
// Every painted part keeps the key its widget had ("project-milestone-range-" + id …), so callers
// and tests reach them by key (rectOf, textOf, a click at rectOf).
// Keyboard: Tab and Shift+Tab go from a card's task lines to its "＋" and on to the next card;
// Up/Down pick the line, Left/Right its part, Enter or Space act on it, F2 edits the title.
class ProjectCardColumn : public PaintedRowList {
    Q_OBJECT
public:
    using Make = std::function<ProjectCard*(const std::string& projectId, QWidget* host)>;
    // Hands a card its project's current row; false when nothing it shows changed.
    using Present = std::function<bool(ProjectCard* card, const std::string& projectId)>;
    ProjectCardColumn(Make make, Present present, QWidget* parent);

    // The projects in list order; the cards of listed projects are kept and presented again.
    void setProjects(const std::vector<ProjectRow>& projects);
    ProjectCard* cardOf(const std::string& projectId) const;
    int count() const { return static_cast<int>(cards_.size()); }
    // Where a card stands, from its divider to its bottom margin; empty for an unknown id.
    QRect cardRect(const std::string& projectId) const;
    int taskLineHeight() const { return m_.height; }

    bool hasKey(const QString& key) const;
    // In the column's coordinates; empty when nothing of that key is painted.
    QRect rectOf(const QString& key) const;
    QString textOf(const QString& key) const;

    // One field edits a task's title or a project's name, over what it edits.
    void beginEditing(const std::string& taskId);
    void beginEditingName(const std::string& projectId);
    bool editing() const { return editing_.has_value(); }
    // The task whose title is being edited; empty while none is (or a name is).
    std::string editedId() const;
    EscapeField* editor() const { return editor_; }

    // The keyboard's task line and part; none when it is on a "＋".
    std::optional<std::string> currentId() const;
    MilestonePart currentPart() const { return currentPart_; }
    void setCurrent(const std::string& taskId, MilestonePart part);

    int paintedRowCount() const override { return static_cast<int>(rows_.size()); }
    QString paintedRowName(int row) const override;
    QRect paintedRowRect(int row) const override;

    QSize sizeHint() const override { return {0, total_}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    int partAt(int row, QPoint pos) const override;
    bool rowReachable(int row) const override;
    void hoverChanged(PaintedHit before, PaintedHit now) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What a painted row of a card is.
    enum class Line { name, span, planned, noTask, task, add, form, banner };
    struct Row {
        Line line = Line::name;
        int card = 0;
        int task = -1; // the line's index in its card's model
        int top = 0;
        int height = 0;
    };
    struct Metrics {
        QFont title, mark, range, button, name, span, planned, noTaskFont;
        int height = 0; // a task line
        int rangeWidth = 0;
        int actionWidth = 0;
        int overdueWidth = 0;
        int achievedWidth = 0;
        int buttonWidth = 0;
        int buttonHeight = 0;
        int nameHeight = 0, spanHeight = 0, plannedHeight = 0, noTaskHeight = 0;
        int addWidth = 0;
        QString overdue, achieved, reschedule, noTask, noDates, addTask;
        // Laid out once: shaping text is most of what painting a line costs.
        QStaticText overdueText, achievedText, rescheduleText;
    };
    // A painted line's texts, laid out when first painted and kept until the cards change.
    struct LineText {
        bool ready = false;
        int titleWidth = 0;
        QStaticText title, range;
    };
    struct Card {
        std::string id;
        QPointer<ProjectCard> state;
        int top = 0, bottom = 0;
        int firstRow = 0, endRow = 0;
        // The "Planned …" texts' widths, measured when the card is laid out, and the texts they
        // were measured from: most cards keep theirs through a reload.
        std::vector<int> plannedWidths;
        QStringList plannedFrom;
    };
    struct Edit {
        Line line = Line::task; // task or name
        std::string id;         // the task's or the project's
        QString from;
    };

    void measure();
    void layoutCards();
    void placeWidgets();
    int widgetHeight(QWidget* widget) const;
    std::vector<QRect> plannedRects(const Card& card) const;
    QRect rowRect(int row) const;
    const Row* rowOf(int row) const;
    const MilestoneRow* taskOf(int row) const;
    MilestoneListModel* modelOf(int row) const;
    ProjectCard* stateOf(int row) const;
    int taskRow(const std::string& taskId) const;
    int cardIndex(const std::string& projectId) const;
    int lineRow(int card, Line line) const;
    QRect partRectAt(int row, MilestonePart part) const;
    QString partTextAt(int row, MilestonePart part) const;
    QRect addButtonRect(int row) const;
    QString rowText(int row) const;
    QString taskName(int row) const;
    const LineText& lineText(int row) const;
    const QPixmap& box(bool done) const;
    void paintTask(QPainter& p, int row, bool focused) const;
    std::vector<MilestonePart> keyParts(int row) const;
    void activate(int row, int part);
    void moveCurrent(int rows, int parts);
    void moveToStop(int row);
    int stopOf(int row) const;
    std::vector<int> stops() const;
    void updatePart(PaintedHit hit);
    void beginEdit(Edit edit);
    QRect editRect() const;
    void placeEditor();
    void commit();
    void stopEditing();

    Make make_;
    Present present_;
    std::vector<Card> cards_;
    std::unordered_map<std::string, int> cardIndex_;
    std::unordered_map<std::string, int> taskRow_;
    std::vector<Row> rows_;
    int total_ = 0;
    Metrics m_;
    // Only painted lines get one; kept while the rows stand.
    mutable std::unordered_map<int, LineText> texts_;
    // "Planned …" widths by text: projects over the same years share their days.
    QHash<QString, int> plannedWidthOf_;
    // The tick box, ticked and not, drawn once for the colours it was drawn in.
    struct Box {
        QPixmap pixmap;
        QColor fill, edge, glyph;
        qreal ratio = 0;
    };
    mutable Box boxes_[2];
    PaintedHit pressed_;
    MilestonePart currentPart_ = MilestonePart::done;
    // The keyboard's line across a new layout, by what it is: the rows under it may have moved.
    std::optional<std::string> currentTask_;
    std::optional<std::string> currentAdd_;
    std::optional<Edit> editing_;
    bool saving_ = false;
    bool laying_ = false;
    EscapeField* editor_ = nullptr;
};

} // namespace zp
