/*
 * Sets up the block that the goal pages share and keeps pointers to its card, input row, split row
 * and drop target. buildBlock fills them in, and showContent and the language handling use them,
 * so it has to run first.
 */
#include "apps/desktop/src/features/goals/GoalsDrawPage.h"

#include "apps/desktop/src/features/goals/GoalsPageControls.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/features/goals/GoalDragPayload.h"

#include <QEvent>

namespace zp {

GoalsDrawPage::GoalsDrawPage(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {}

void GoalsDrawPage::buildBlock(const QString& prefix, int bottomGap, std::function<bool(const QString&)> add,
                               std::function<std::vector<GoalRow>()> upstream,
                               std::function<void(const GoalRow&)> onAdd) {
    const GoalsDropBlock b = buildGoalsDropBlock(this, prefix, cardTitle(), bottomGap, std::move(add),
                                                 std::move(upstream), std::move(onAdd));
    card_ = b.card;
    cardColumn_ = b.cardColumn;
    input_ = b.input;
    split_ = b.split;
    drop_ = b.drop;
}

void GoalsDrawPage::showContent(QWidget* next) { replaceContent(content_, next, cardColumn_, 0); }

void GoalsDrawPage::changeEvent(QEvent* event) {
    // The card and the input row are relabelled in place, while the content and the panel are
    // rebuilt. showState comes last, so that its state is applied after both rebuilds.
    if (event->type() == QEvent::LanguageChange) {
        card_->setTexts(cardTitle(), QString());
        input_->relabel(cardTitle());
        rebuildContent();
        rebuildPanel();
        showState();
    }
    QWidget::changeEvent(event);
}

} // namespace zp
