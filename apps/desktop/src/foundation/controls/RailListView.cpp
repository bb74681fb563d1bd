#include "apps/desktop/src/foundation/controls/RailListView.h"

#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace zp {

RailListView::RailListView(int shownRows, QWidget* parent) : QListView(parent), shownRows_(shownRows) {
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    useThemedScrollBars(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RailListView::attach(QAbstractItemModel* model) {
    setModel(model);
    attached_ = true;
    followFont();
    auto regrow = [this] {
        forgetHeights();
        remeasure();
        updateGeometry();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, regrow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, regrow);
    connect(model, &QAbstractItemModel::modelReset, this, regrow);
    // A changed row may take another number of lines; the list itself lays out only on
    // inserts, removals and resets.
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        forgetHeights();
        remeasure();
        scheduleDelayedItemsLayout();
        updateGeometry();
    });
}

int RailListView::heightForWidth(int width) const {
    if (const auto kept = heights_.find(width)) return *kept;
    const int count = model()->rowCount();
    // A longer list shows its scroll bar, which takes from the rows' width.
    const int bar = count > shownRows_ ? verticalScrollBar()->sizeHint().width() : 0;
    const int inner = std::max(1, width - 2 * frameWidth() - bar);
    int height = 0;
    for (int i = 0; i < std::min(count, shownRows_); ++i) height += rowHeight(i, inner);
    height += 2 * frameWidth();
    heights_.keep(width, height);
    return height;
}

QSize RailListView::sizeHint() const {
    const int w = width() > 0 ? width() : shell_metrics::toolRailWidth;
    return {w, heightForWidth(w)};
}

void RailListView::followFont() {
    // Until the view has its delegate, there is nothing to measure with.
    if (!attached_ || !syncFont()) return;
    forgetHeights();
    remeasure();
    updateGeometry();
    scheduleDelayedItemsLayout();
}

void RailListView::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    // Texts of another language measure otherwise.
    if (event->type() == QEvent::LanguageChange) forgetHeights();
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange)
        followFont();
}

void RailListView::showEvent(QShowEvent* event) {
    followFont();
    QListView::showEvent(event);
}

void RailListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Line breaks depend on the width: the rows are measured again at the new one.
    if (viewport()->width() != lastWidth_) {
        lastWidth_ = viewport()->width();
        remeasure();
        updateGeometry();
        scheduleDelayedItemsLayout();
    }
}

} // namespace zp
