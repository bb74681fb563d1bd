/*
 * Places items in wrapping runs, using one routine both to measure and to position. heightForWidth
 * calls arrange without applying it and setGeometry calls it with applying, so the height promised
 * for a width matches what is laid out. The size hint and some heights are cached, and every
 * change to the items or call to invalidate drops them.
 */
#include "apps/desktop/src/foundation/controls/FlowLayout.h"

#include <QWidget>

namespace zp {

FlowLayout::FlowLayout(QWidget* parent, int spacingInRun, int spacingBetweenRuns, bool centreRuns)
    : QLayout(parent), inRun_(spacingInRun), betweenRuns_(spacingBetweenRuns), centre_(centreRuns) {
    setContentsMargins(0, 0, 0, 0);
    forgetSizes();
}

FlowLayout::~FlowLayout() {
    // The layout owns its items; one removed through takeAt belongs to the caller and is no longer
    // deleted here.
    for (QLayoutItem* item : items_) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
    forgetSizes();
}

void FlowLayout::invalidate() {
    forgetSizes();
    QLayout::invalidate();
}

void FlowLayout::forgetSizes() const {
    hint_ = QSize();
    heights_.clear();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[std::size_t(index)];
    items_.erase(items_.begin() + index);
    forgetSizes();
    return item;
}

int FlowLayout::heightForWidth(int width) const {
    if (const auto kept = heights_.find(width)) return *kept;
    const int height = arrange(QRect(0, 0, width, 0), false);
    heights_.keep(width, height);
    return height;
}

QSize FlowLayout::minimumSize() const {
    // Any item can stand in a run of its own, so the width need only fit the widest one.
    QSize size;
    for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
}

QSize FlowLayout::sizeHint() const {
    // A default QSize is invalid and marks the hint as not computed; an empty layout yields 0 by
    // 0, which is valid and is kept.
    if (hint_.isValid()) return hint_;
    // One run as wide as all items; the height follows the width given.
    int w = 0, h = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        if (w > 0) w += inRun_;
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    hint_ = {w, h};
    return hint_;
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    std::vector<std::vector<Placed>> runs(1);
    int x = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        // With a width of 100 and spacing 6, items of 40, 40 and 30 break before the third: 40 + 6
        // + 40 = 86 fits, but 86 + 6 + 30 = 122 does not. The first item of a run is accepted even
        // when it is too wide, so no run before a break is empty.
        if (!runs.back().empty() && x + inRun_ + s.width() > rect.width()) {
            runs.emplace_back();
            x = 0;
        }
        if (!runs.back().empty()) x += inRun_;
        runs.back().push_back({item, s});
        x += s.width();
    }
    int y = rect.y();
    for (const auto& run : runs) {
        if (run.empty()) continue;
        int width = 0, height = 0;
        for (const auto& p : run) {
            width += p.size.width();
            height = std::max(height, p.size.height());
        }
        width += inRun_ * int(run.size() - 1);
        int left = rect.x() + (centre_ ? std::max(0, (rect.width() - width) / 2) : 0);
        if (apply)
            for (const auto& p : run) {
                p.item->setGeometry(QRect(QPoint(left, atTop_ ? y : y + (height - p.size.height()) / 2), p.size));
                left += p.size.width() + inRun_;
            }
        y += height + betweenRuns_;
    }
    // The loop adds a gap after every run, so the last one is taken off: two 28 px runs with a gap
    // of 6 reach 68 and return 62. Without visible items y has not moved and the height is 0.
    return y - rect.y() - (y > rect.y() ? betweenRuns_ : 0);
}

} // namespace zp
