/*
 * Stacks titled groups of ready-made row widgets in one column. Each group gets a container widget
 * of its own, named after its key, and an empty list collapses to nothing.
 */
#include "apps/desktop/src/features/goals/GoalSectionList.h"

#include "apps/desktop/src/foundation/controls/GoalStyle.h"

#include <QVBoxLayout>

namespace zp {

GoalSectionList::GoalSectionList(std::vector<Section> sections, QWidget* parent)
    : QWidget(parent), empty_(sections.empty()) {
    setObjectName(QStringLiteral("goal-section-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The fixed height and the zero size hints work together, so a surrounding layout reserves no
    // room for an empty list.
    if (empty_) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(0);
        return;
    }
    bool first = true;
    for (Section& s : sections) {
        if (!first) column->addSpacing(12);
        first = false;
        auto* section = new QWidget(this);
        section->setObjectName(QStringLiteral("goal-section-") + s.key);
        auto* inner = new QVBoxLayout(section);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(0);
        inner->addWidget(goalLabel(QStringLiteral("goal-section-title-") + s.key, s.label, GoalText::sectionTitle, section));
        inner->addSpacing(4);
        // Adding a row to the layout makes the section its parent, so the rows are destroyed
        // together with the list.
        for (QWidget* row : s.rows) inner->addWidget(row);
        column->addWidget(section);
    }
}

QSize GoalSectionList::sizeHint() const { return empty_ ? QSize(0, 0) : QWidget::sizeHint(); }
QSize GoalSectionList::minimumSizeHint() const { return empty_ ? QSize(0, 0) : QWidget::minimumSizeHint(); }

} // namespace zp
