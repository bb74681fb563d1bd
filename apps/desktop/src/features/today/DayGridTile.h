#pragma once

#include "apps/desktop/src/features/today/SlotLayout.h"
#include "core_db/tables/PlanItemTable.h"
#include "core_domain/Enums.h"

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QStaticText>
#include <QWidget>

#include <optional>
#include <string>
#include <tuple>

class QLabel;
class QPainter;

namespace zp {

class DayGrid;
class LedgerCheckbox;
class PriorityHoverBubble;
class SlotHoverCard;
class UiTimer;

// The arrow on a tile whose entry goes on from the row above (up) or into the row below.
class DayGridArrow : public QWidget {
    Q_OBJECT
public:
    DayGridArrow(DayGrid* grid, bool up, QWidget* parent);
    bool isUp() const { return up_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DayGrid* grid_;
    bool up_;
};

// One segment of an entry: framed and filled by its kind and origin. The head segment also
// holds the tick box, the priority badge and the title, and is the one that drags. A day holds
// hundreds of tiles and the pointer visits few: a head draws its box, badge and title itself
// until the pointer or the focus first comes (or someone asks for them), and only then makes
// them as widgets, in the same places.
class DayGridTile : public QWidget {
    Q_OBJECT
public:
    DayGridTile(DayGrid* grid, QWidget* parent);

    // The segment as the last layout placed it, drawn at rect; titleLimit is the room its
    // title has before a tile drawn inside it, if any.
    void setSegment(const SlotSegment& segment, const QRectF& rect, double gridWidth,
                    std::optional<double> titleLimit);
    const SlotSegment& segment() const { return segment_; }
    // Whether the last setSegment had these same inputs and row, so a refresh that changed
    // only other rows can leave the tile be.
    bool holds(const SlotSegment& segment, const QRectF& rect, double gridWidth, std::optional<double> titleLimit,
               const PlanItemData* row) const;
    // A new rectangle only (a running resize).
    void moveTo(const QRectF& rect);
    bool isHead() const { return segment_.head; }
    SlotHoverCard* hoverCard() const { return card_; }
    // These make the head's widgets first; none on other segments.
    LedgerCheckbox* tickBox();
    // Made the first time the entry has a quadrant.
    PriorityHoverBubble* badge();
    QLabel* titleLabel();
    // Whether the head's box, badge and title are widgets yet.
    bool hasWidgets() const { return tick_ != nullptr; }
    // Where the box, the badge and the title sit in the tile (the badge and title empty when
    // not shown).
    QRect tickRect() const { return face_.tick; }
    QRect badgeRect() const { return face_.badge; }
    QRect titleRect() const { return face_.title; }
    QColor fill() const;
    // Shows or hides the selection ring and repaints the fill.
    void refreshSelection();
    QWidget* selectionRing() const { return ring_; }
    // Made the first time the head tile takes the focus.
    QWidget* focusRing() const { return focusRing_; }
    // The width the title was given; 0 when hidden, none when it takes the rest of the row.
    std::optional<int> titleWidth() const { return titleWidth_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Fill, frame and the edge bars, in tile coordinates.
    void paintFace(QPainter& p, const QSize& size, const QColor& fill, bool bars) const;
    void refreshBody(std::optional<double> titleLimit);
    void makeWidgets();
    void syncWidgets();
    // True when an arrow was made or dropped.
    bool refreshArrows();
    // The selection as last drawn.
    bool selectedShown_ = false;
    // What the tick box was last wired to write: active, source to-do, its state, entry.
    std::optional<std::tuple<bool, std::optional<std::string>, bool, std::string>> wired_;
    // Whether the head's widgets were put under the arrows and rings yet.
    bool widgetsStacked_ = false;
    void startDrag();
    QPointF pointerInWindow(const QPointF& local) const;

    DayGrid* grid_;
    SlotSegment segment_;
    // The inputs of the last setSegment beyond the segment and rect.
    double widthSeen_ = -1;
    std::optional<double> limitSeen_;
    std::optional<PlanItemData> rowSeen_;
    // Where the last layout placed the tile, before rounding.
    QRectF rectF_;
    // What the head shows, and where, in the tile's coordinates.
    struct Face {
        QRect tick, badge, title;
        QString text;
        bool done = false, active = false;
        std::optional<Quadrant> quadrant;
        std::optional<std::string> sourceTodo;
        bool sourceDone = false;
        bool operator==(const Face&) const = default;
    };
    Face face_;
    LedgerCheckbox* tick_ = nullptr;
    PriorityHoverBubble* badge_ = nullptr;
    QLabel* title_ = nullptr;
    QPointer<DayGridArrow> upArrow_, downArrow_;
    SlotHoverCard* card_;
    std::optional<QPoint> pressAt_;
    bool dragged_ = false;
    QPointer<QWidget> ring_;
    // The keyboard ring of the head tile, shown only while the tile itself holds the focus.
    // Most tiles never take the focus, and a day holds hundreds of them.
    QPointer<QWidget> focusRing_;
    // A click on the selected head waits out the double-click interval before the details open.
    UiTimer* tapTimer_;
    std::optional<int> titleWidth_;
    // The title last elided, the room and font it was elided for, and the result.
    QString elidedFrom_, elided_;
    int elidedRoom_ = -1;
    QFont elidedFont_;
    // The drawn title, laid out once.
    QStaticText titleText_;
    QFont titleFont_;
};

} // namespace zp
