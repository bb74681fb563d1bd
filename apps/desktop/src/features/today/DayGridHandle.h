#pragma once

#include "apps/desktop/src/features/today/SlotLayout.h"
#include "core_data/stores/TimelineStore.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace zp {

class DayGrid;

// A grip on a tile's edge that resizes its entry: the top and bottom handles move the start
// or end by the vertical drag; the left and right edge handles by minutes across or, dragged
// up or down, by whole hours. Escape, a lost grab or focus loss cancel without writing.
class DayGridHandle : public QWidget {
    Q_OBJECT
public:
    enum class Kind { top, bottom, edgeStart, edgeEnd };

    DayGridHandle(DayGrid* grid, Kind kind, QWidget* parent);
    // Placed over the tile rectangle of the segment.
    void place(const SlotSegment& segment, const QRectF& tileRect);
    Kind kind() const { return kind_; }
    static QString keyOf(Kind kind, const std::string& entryId);
    // 7 px on tiles of 18 px and more, else half the height less a pixel, 2..7.
    static double heightFor(double tileHeight);
    // The bar an edge handle draws, in the coordinates of the tile at tileRect; lit while its
    // entry is hovered or selected.
    static void paintEdgeBar(QPainter& p, bool start, const QRectF& tileRect, const QPointF& tileOrigin,
                             bool lit, const QColor& ink);
    // The pixel rectangle of an edge handle of the tile at tileRect.
    static QRect edgeRect(bool start, const QRectF& tileRect);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isEdge() const { return kind_ == Kind::edgeStart || kind_ == Kind::edgeEnd; }
    SlotEdge edge() const { return kind_ == Kind::top || kind_ == Kind::edgeStart ? SlotEdge::start : SlotEdge::end; }
    void cancel();
    void finish();

    DayGrid* grid_;
    Kind kind_;
    SlotSegment segment_;
    QRectF tileRect_;
    std::optional<QPointF> pressAt_;
    QPointF last_;
    double pressLocalY_ = 0;
    bool started_ = false;
    bool horizontal_ = false;
    bool lit_ = false;
};

} // namespace zp
