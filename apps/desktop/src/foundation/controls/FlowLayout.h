#pragma once

#include "apps/desktop/src/foundation/controls/HeightsByWidth.h"

#include <QLayout>

#include <vector>

namespace zp {

// Items in order, left to right, wrapping to a new run when the width runs out.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int spacingInRun, int spacingBetweenRuns, bool centreRuns = false);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;
    // Items of a run share their top edge instead of being centred on the run's height.
    void setItemsAtTop(bool atTop) { atTop_ = atTop; invalidate(); }

private:
    int arrange(const QRect& rect, bool apply) const;
    void forgetSizes() const;

    std::vector<QLayoutItem*> items_;
    int inRun_, betweenRuns_;
    bool centre_;
    bool atTop_ = false;
    // Layouts above ask the size and a few heights again and again while a page is laid out,
    // and each answer walks every item; kept until an item or its size changes.
    mutable QSize hint_;
    mutable HeightsByWidth<4> heights_;
};

} // namespace zp
