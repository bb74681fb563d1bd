#include "apps/desktop/src/widgets/common/PaintedRowsAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace zp {

namespace {

PaintedRows* rowsOf(QWidget* widget) { return widget ? dynamic_cast<PaintedRows*>(widget) : nullptr; }

// One painted row; it holds only its index and asks the widget for everything else.
class PaintedRowItem : public QAccessibleInterface {
public:
    PaintedRowItem(QWidget* widget, int row) : widget_(widget), row_(row) {}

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
        const bool current = rowsOf(widget_)->paintedCurrentRow() == row_;
        s.focused = current && widget_->hasFocus();
        s.selected = current;
        return s;
    }
    int row() const { return row_; }

private:
    QPointer<QWidget> widget_;
    int row_;
};

class PaintedRowsInterface : public QAccessibleWidget {
public:
    explicit PaintedRowsInterface(QWidget* widget) : QAccessibleWidget(widget, QAccessible::List) {}
    ~PaintedRowsInterface() override {
        for (QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        const PaintedRows* rows = rowsOf(widget());
        return rows ? rows->paintedRowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) return nullptr;
        // Items are made as they are asked for and kept: an index stays the same item.
        while (static_cast<int>(ids_.size()) <= index)
            ids_.push_back(QAccessible::registerAccessibleInterface(
                new PaintedRowItem(widget(), static_cast<int>(ids_.size()))));
        return QAccessible::accessibleInterface(ids_[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        auto* item = dynamic_cast<const PaintedRowItem*>(child);
        return item && item->row() < childCount() ? item->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const PaintedRows* rows = rowsOf(widget());
        if (!rows) return nullptr;
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < rows->paintedRowCount(); ++i)
            if (rows->paintedRowRect(i).contains(at)) return child(i);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const PaintedRows* rows = rowsOf(widget());
        return rows && widget()->hasFocus() ? child(rows->paintedCurrentRow()) : nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* paintedRowsFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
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

void notifyPaintedRowFocus(QWidget* widget, int row) {
    if (!QAccessible::isActive() || row < 0) return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

} // namespace zp
