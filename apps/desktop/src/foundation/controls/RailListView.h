#pragma once

#include "apps/desktop/src/foundation/controls/HeightsByWidth.h"

#include <QListView>

namespace zp {

// A list in a tool rail: no frame, no selection, rows as wide as the viewport and only the rows
// in sight painted. Its height is that of its first rows, so the rail shows them without a
// scroll bar of its own; past them the list scrolls. A view supplies a row's height at a width,
// the fonts it takes from its place, and what else must go when the rows are measured again.
class RailListView : public QListView {
    Q_OBJECT
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    // shownRows: the rows that fit before the list scrolls on its own.
    RailListView(int shownRows, QWidget* parent);

    // Once the view's delegate is in place: shows the model and follows its changes.
    void attach(QAbstractItemModel* model);

    // The height of a row laid at that width.
    virtual int rowHeight(int row, int width) const = 0;
    // Takes the fonts of the list's place; true when they are not the ones in use.
    virtual bool syncFont() = 0;
    // The rows are about to be measured again: what stands over them goes.
    virtual void remeasure() {}

    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // What the rows measured is void (a row's content or a text changed): heights go.
    void forgetHeights() { heights_.clear(); }

private:
    void followFont();

    const int shownRows_;
    bool attached_ = false;
    int lastWidth_ = -1;
    // The rail's layouts ask the same few widths many times while the window first shows, and
    // each answer lays out the first rows' texts.
    mutable HeightsByWidth<4> heights_;
};

} // namespace zp
