/*
 * Ties the month tab to two sources: its own state, whose changed signal rebuilds the card, and
 * the provider of open yearly goals, whose changes rebuild the panel. The input row, the table
 * rows and the panel picks only call into state_. While the tab is shelved both signals are
 * ignored, and startVisit catches up on whatever they would have drawn.
 */
#include "apps/desktop/src/features/goals/GoalsMonthPage.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/goals/GoalsPageControls.h"
#include "apps/desktop/src/features/goals/GoalsPeriodTable.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/features/goals/GoalDragPayload.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/features/goals/GoalUpstreamPanel.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zp {

GoalsMonthPage::GoalsMonthPage(ProviderContainer& container, QWidget* parent)
    : GoalsDrawPage(container, parent), state_(container) {
    setObjectName(QStringLiteral("goals-month-page"));
    buildBlock(
        QStringLiteral("goal-month"), 12, [this](const QString& text) { return state_.submitInput(text); },
        [this] { return state_.openYearly().valueOrPrevious().value_or(std::vector<GoalRow>{}); },
        [this](const GoalRow& goal) { state_.addFromYearly(goal); });

    // A hidden tab leaves its rows until it is shown again.
    connect(&state_, &GoalsTabState::changed, this, [this] {
        // Skipping is possible because GoalsPage clears the flag and then calls startVisit, which
        // rebuilds both halves.
        if (!goalsTabShelved(this)) rebuildContent();
    });
    container_.listen(yearOpenGoalsProvider, this, [this] {
        if (!goalsTabShelved(this)) rebuildPanel();
    });
    rebuildContent();
    rebuildPanel();
}

// The widgets are kept between visits, so typed text and a stuck highlight are cleared by hand.
// The state restarts before the rebuilds, which read from it.
void GoalsMonthPage::startVisit() {
    input_->field()->clear();
    input_->setHovering(false);
    state_.startVisit();
    rebuildContent();
    rebuildPanel();
}

// Chooses between table, empty line, failure line and ring. An error wins over earlier rows;
// during a reload the earlier rows stay, so the ring appears only when there is neither a value
// nor an error.
void GoalsMonthPage::rebuildContent() {
    const AppLocalizations& l10n = l10nOf(this);
    const auto& data = state_.data();
    const auto& shown = data.valueOrPrevious();
    QWidget* next = nullptr;
    if (shown && !data.hasError() && !shown->view.goals.empty()) {
        GoalsPeriodTable::Config config{QStringLiteral("goal-month"), shown->view.goals, state_.editingId(),
                                        state_.editingText(), goalsRowCalls(this, container_, state_)};
        // The table stays and takes the new rows; only a change of what the card shows swaps it.
        if (table_) {
            // Here next stays null, so showContent is not called and an open title editor can
            // survive the refresh.
            table_->setConfig(l10n, std::move(config));
        } else {
            table_ = new GoalsPeriodTable(l10n, std::move(config), this);
            next = table_;
        }
    } else {
        // Forgotten before another widget takes its place, so the next non-empty list builds a new
        // table instead of configuring a replaced one.
        table_ = nullptr;
        if (shown && !data.hasError()) {
            next = goalLabel(QStringLiteral("goal-month-goals-empty"),
                             l10n.goalsNoGoalsThisMonth(),
                             GoalText::meta, this);
        } else if (data.hasError()) {
            next = goalLabel(QStringLiteral("goal-month-load-error"), goalsFailureText(l10n), GoalText::meta, this);
        } else {
            next = new GoalBusyRing(this);
            next->setObjectName(QStringLiteral("goal-month-loading"));
        }
    }
    if (next) showContent(next);
    input_->setVisible(shown && !data.hasError());
    input_->setBusy(state_.busy());
    input_->setError(state_.failed() ? std::optional(goalsFailureText(l10n)) : std::nullopt);
}

void GoalsMonthPage::rebuildPanel() {
    split_->setPanel(goalsUpstreamPanel(this, GoalKind::yearly,
                                        l10nOf(this).goalsOpenYearlyGoals(),
                                        state_.openYearly(), [this](const GoalRow& goal) { state_.addFromYearly(goal); }));
}

QString GoalsMonthPage::cardTitle() {
    return l10nOf(this).goalsThisMonthsGoals();
}

} // namespace zp
