#pragma once

#include <QRect>
#include <QString>

#include <utility>

class QWidget;

namespace zp {

// A widget that paints its rows itself and so has no child widgets a screen reader could name.
// Implementing this gives the widget an accessible list with one item per row in sight.
class PaintedRows {
public:
    virtual ~PaintedRows() = default;
    virtual int paintedRowCount() const = 0;
    virtual QString paintedRowName(int row) const = 0;
    // In the widget's coordinates.
    virtual QRect paintedRowRect(int row) const = 0;
    // The row the keyboard is on, or -1.
    virtual int paintedCurrentRow() const = 0;
    // The rows a screen reader walks, [first, end): those in sight where the list knows them.
    virtual std::pair<int, int> paintedVisibleRows() const { return {0, paintedRowCount()}; }
};

// Registers, once per process, the factory that serves widgets implementing PaintedRows.
void installPaintedRowsAccessible();

// Tells assistive tools that the keyboard moved to a row of the widget.
void notifyPaintedRowFocus(QWidget* widget, int row);

} // namespace zp
