#pragma once

#include "apps/desktop/src/foundation/controls/PaintedRowsAccessible.h"

#include <QWidget>

#include <utility>

namespace zp {

// What lies under a point of a painted list: a row and a part of it (0 is the row itself), or
// no row at all.
struct PaintedHit {
    int row = -1;
    int part = 0;
    bool valid() const { return row >= 0; }
    bool operator==(const PaintedHit&) const = default;
};

// The machinery every list that paints its own rows shares: which row and part lie under a
// point, the row and part under the pointer, the row the keyboard is on, and one accessible
// child per row in sight. A list says how many rows it has, where each one is and what it is
// called; it paints and acts on its own.
class PaintedRowList : public QWidget, public PaintedRows {
    Q_OBJECT
public:
    explicit PaintedRowList(QWidget* parent = nullptr);

    // Rows are asked for in order: each row's top is at or below the one before it.
    virtual int rowAt(QPoint pos) const;
    PaintedHit hitAt(QPoint pos) const;
    PaintedHit hovered() const { return hovered_; }
    bool isHovered(int row, int part) const { return hovered_.row == row && hovered_.part == part; }

    int currentRow() const { return current_; }
    int paintedCurrentRow() const override { return current_; }
    // Moves the keyboard to row (-1 for none): repaints both rows and tells assistive tools.
    void setCurrentRow(int row);
    // The nearest row from `from` in step's direction that the keyboard may stop on; -1 for none.
    int nextReachableRow(int from, int step) const;
    // The rows that intersect what is on screen, [first, end).
    std::pair<int, int> paintedVisibleRows() const override;

protected:
    // The part of row under pos; 0 for the row itself.
    virtual int partAt(int row, QPoint pos) const;
    // Headings and notes are passed over by the keyboard.
    virtual bool rowReachable(int row) const;
    // After the hovered hit changed; the default repaints both rows.
    virtual void hoverChanged(PaintedHit before, PaintedHit now);
    virtual void currentRowChanged(int before, int now);

    void repaintRow(int row, int margin = 2);
    void setHover(PaintedHit hit);
    // Follows the pointer: subclasses that override these call them.
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Focus puts the keyboard on the first reachable row when it is on none, and frames or
    // unframes the current row; subclasses that override these call them.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Scrolls the nearest scroll area that holds this list so that the row is in sight.
    void revealRow(int row);
    // Sets the current row, or forgets the hovered one, without a repaint or an announcement:
    // for after the rows changed.
    void keepCurrentRow(int row) { current_ = row; }
    void forgetHover() { hovered_ = {}; }

private:
    // The first row whose bottom is at or below y, by halving: rows stand in order.
    int firstRowReaching(int y) const;

    PaintedHit hovered_;
    int current_ = -1;
};

} // namespace zp
