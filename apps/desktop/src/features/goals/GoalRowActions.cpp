/*
 * Builds the buttons at the end of a goal row and forwards their clicks to the callbacks held in
 * config_. The widget keeps no goal state beyond that copy: a click on done only calls out and
 * does not change the glyph here.
 */
#include "apps/desktop/src/features/goals/GoalRowActions.h"

#include "apps/desktop/src/foundation/controls/GoalStyle.h"

#include <QHBoxLayout>

namespace zp {

GoalRowActions::GoalRowActions(const AppLocalizations& l10n, Config config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
    // The width depends on showEdit alone: 28 + 28 + 24 = 80 with it, 28 + 24 = 52 without. If
    // showEdit is set but onEdit is empty, the stretch fills the 28 px of the absent button.
    setFixedSize(totalWidth(config_.showEdit), 28);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    if (config_.showEdit && config_.onEdit) {
        edit_ = new GoalIconButton(config_.editKey, GoalIconButton::Glyph::edit,
                                   l10n.goalsEditGoal(), {28, 28}, this);
        // Needs no check for an empty callback, as the button exists only when onEdit is set.
        connect(edit_, &QAbstractButton::clicked, this, [this] { config_.onEdit(); });
        row->addWidget(edit_);
    }
    delete_ = new GoalIconButton(config_.deleteKey, GoalIconButton::Glyph::remove,
                                 l10n.goalsDelete(), {28, 28}, this);
    connect(delete_, &QAbstractButton::clicked, this, [this] {
        if (config_.onDelete) config_.onDelete();
    });
    row->addWidget(delete_);
    const QString doneKey = config_.goalId.isEmpty() ? QStringLiteral("goal-row-done")
                                                     : QStringLiteral("goal-row-done-") + config_.goalId;
    // The tooltip names the action in both states, as the toggle always marks.
    done_ = new GoalIconButton(doneKey, config_.done ? GoalIconButton::Glyph::checkedCircle : GoalIconButton::Glyph::circle,
                               l10n.goalsMarkAsDone(), {24, 28}, this);
    connect(done_, &QAbstractButton::clicked, this, [this] {
        if (config_.onToggleDone) config_.onToggleDone();
    });
    row->addWidget(done_);
}

} // namespace zp
