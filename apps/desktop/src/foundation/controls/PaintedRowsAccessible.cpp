/*
 * Gives a widget that paints its own rows a list in Qt's accessibility tree. The factory
 * recognises such a widget and wraps it in a list interface, which turns child indices into row
 * numbers: index 0 is the first row in sight, not row 0. Row items are made on demand, registered
 * with QAccessible and kept by id until the list interface goes. Names, rectangles and states are
 * read from the widget at each request, so scrolling or changed rows need no update here. The
 * focus notification numbers rows the same way.
 */
#include "apps/desktop/src/foundation/controls/PaintedRowsAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include <unordered_map>

namespace zp {

namespace {

// PaintedRows is not a QObject, so qobject_cast cannot find it; the dynamic_cast crosses from the
// QWidget base to the interface the same object also implements.
PaintedRows* rowsOf(QWidget* widget) { return widget ? dynamic_cast<PaintedRows*>(widget) : nullptr; }

// One painted row; it holds only its index and asks the widget for everything else.
class PaintedRowItem : public QAccessibleInterface {
public:
    PaintedRowItem(QWidget* widget, int row) : widget_(widget), row_(row) {}

    // An item can outlive its row: when the list shrinks from 8 rows to 5, the item for row 6
    // turns invalid and answers with empty values.
    bool isValid() const override {
        const PaintedRows* rows = rowsOf(widget_);
        return rows && row_ < rows->paintedRowCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        return rowsOf(widget_)->paintedRowName(row_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Screen readers expect screen coordinates. Only the corner is mapped, as the size stays the
    // same: row rect (0, 40, 200x20) in a widget at screen (100, 300) gives (100, 340, 200x20).
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = rowsOf(widget_)->paintedRowRect(row_);
        return QRect(widget_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        // The current row counts as selected even while the widget lacks the keyboard; focused
        // needs both.
        const bool current = rowsOf(widget_)->paintedCurrentRow() == row_;
        s.focused = current && widget_->hasFocus();
        s.selected = current;
        return s;
    }
    int row() const { return row_; }

private:
    // Becomes null when the widget is destroyed, so an item still registered then reports itself
    // invalid.
    QPointer<QWidget> widget_;
    int row_;
};

class PaintedRowsInterface : public QAccessibleWidget {
public:
    explicit PaintedRowsInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}
    ~PaintedRowsInterface() override {
        // The items are registered with Qt under their ids, so they are deleted through those ids
        // and not directly.
        for (const auto& [row, id] : ids_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        const auto [first, end] = visible();
        return end - first;
    }
    // With rows 10 to 14 in sight, index 2 is row 12 and index 5 gives null.
    QAccessibleInterface* child(int index) const override {
        const auto [first, end] = visible();
        if (index < 0 || first + index >= end) return nullptr;
        return itemOf(first + index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        auto* item = dynamic_cast<const PaintedRowItem*>(child);
        if (!item) return -1;
        const auto [first, end] = visible();
        return item->row() >= first && item->row() < end ? item->row() - first : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const PaintedRows* rows = rowsOf(widget());
        if (!rows) return nullptr;
        // The point arrives in screen coordinates, the row rectangles are in the widget's.
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        const auto [first, end] = visible();
        for (int i = first; i < end; ++i)
            if (rows->paintedRowRect(i).contains(at)) return itemOf(i);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const PaintedRows* rows = rowsOf(widget());
        if (!rows || !widget()->hasFocus()) return nullptr;
        const int row = rows->paintedCurrentRow();
        const auto [first, end] = visible();
        return row >= first && row < end ? itemOf(row) : nullptr;
    }

private:
    // Bounds the widget's range by its row count. The end is clamped against the already clamped
    // first, so childCount cannot be negative: with 5 rows, {3, 9} becomes {3, 5} and {7, 9}
    // becomes the empty {5, 5}.
    std::pair<int, int> visible() const {
        const PaintedRows* rows = rowsOf(widget());
        if (!rows) return {0, 0};
        const int count = rows->paintedRowCount();
        auto [first, end] = rows->paintedVisibleRows();
        first = std::clamp(first, 0, count);
        return {first, std::clamp(end, first, count)};
    }
    // Items are made as they are asked for and kept: a row stays the same item.
    QAccessibleInterface* itemOf(int row) const {
        auto it = ids_.find(row);
        if (it == ids_.end())
            it = ids_.emplace(row, QAccessible::registerAccessibleInterface(new PaintedRowItem(widget(), row))).first;
        return QAccessible::accessibleInterface(it->second);
    }

    // Keyed by row number, not child index, as the index of a row changes with scrolling.
    mutable std::unordered_map<int, QAccessible::Id> ids_;
};

QAccessibleInterface* paintedRowsFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Null tells Qt that this factory does not serve the object, so it goes on to its other
    // factories.
    if (!rowsOf(widget)) return nullptr;
    return new PaintedRowsInterface(widget);
}

} // namespace

void installPaintedRowsAccessible() {
    static const bool installed = [] {
        QAccessible::installFactory(&paintedRowsFactory);
        return true;
    }();
    (void)installed;
}

// Does nothing while no assistive tool is active, or when the row is out of sight and so has no
// child number. With rows 10 to 14 in sight, row 12 is sent as child 2.
void notifyPaintedRowFocus(QWidget* widget, int row) {
    const PaintedRows* rows = rowsOf(widget);
    if (!QAccessible::isActive() || row < 0 || !rows) return;
    // Children are the rows in sight, numbered from the first of them.
    const auto [first, end] = rows->paintedVisibleRows();
    if (row < first || row >= end) return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    event.setChild(row - first);
    QAccessible::updateAccessibility(&event);
}

} // namespace zp
