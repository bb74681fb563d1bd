/*
 * Keeps the week tab's card, input row and side panel in step with a GoalsWeekState. News arrives
 * by three routes, the state's changed signal, the week view provider and the open monthly goals
 * provider, and each redraws its own part unless the tab is shelved. What was skipped meanwhile is
 * made good by startVisit, which rebuilds the lot. User actions run the other way, through
 * callbacks into the state or the edit and delete helpers.
 */
#include "apps/desktop/src/features/goals/GoalsWeekPage.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/goals/GoalsPageControls.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/features/goals/GoalDragPayload.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/features/goals/GoalUpstreamPanel.h"
#include "apps/desktop/src/features/goals/GoalWeekTable.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zp {

GoalsWeekPage::GoalsWeekPage(ProviderContainer& container, QWidget* parent)
    : GoalsDrawPage(container, parent), state_(container) {
    setObjectName(QStringLiteral("goals-week-page"));
    // With neither a current nor a previous value of the monthly goals, the block gets an empty
    // list, so it needs no loading case of its own.
    buildBlock(
        QStringLiteral("goal-week"), 0, [this](const QString& text) { return state_.submitInput(text); },
        [this] { return state_.openMonthly().valueOrPrevious().value_or(std::vector<GoalRow>{}); },
        [this](const GoalRow& goal) { state_.addFromMonthly(goal); });

    // A hidden tab leaves its rows until it is shown again.
    connect(&state_, &GoalsTabState::changed, this, [this] {
        if (goalsTabShelved(this)) return;
        rebuildContent();
        showState();
    });
    container_.listen(goalWeekViewProvider, this, [this] {
        if (!goalsTabShelved(this)) rebuildContent();
    });
    container_.listen(monthOpenGoalsProvider, this, [this] {
        if (!goalsTabShelved(this)) rebuildPanel();
    });
    rebuildContent();
    rebuildPanel();
    showState();
}

// Clears the typed title and the hover before the state starts its visit, then rebuilds without
// asking goalsTabShelved, since the listeners may have passed over changes while the tab was
// hidden.
void GoalsWeekPage::startVisit() {
    input_->field()->clear();
    input_->setHovering(false);
    state_.startVisit();
    rebuildContent();
    rebuildPanel();
    showState();
}

void GoalsWeekPage::showState() {
    input_->setBusy(state_.busy());
    // Passing nullopt when the state reports no failure takes back the text of an earlier one.
    input_->setError(state_.failed() ? std::optional(goalsFailureText(l10nOf(this))) : std::nullopt);
}

void GoalsWeekPage::rebuildContent() {
    const AppLocalizations& l10n = l10nOf(this);
    const AsyncValue<GoalWeekView> view = state_.view();
    const auto& shown = view.valueOrPrevious();
    // Previous rows stand in while a reload runs, but an error wins over them, even when old rows
    // are at hand.
    if (shown && !view.hasError() && !shown->items.empty()) {
        GoalWeekTable::Config config;
        config.view = *shown;
        config.onEdit = [this](const GoalRow& g) { goalsEditInForm(this, container_, state_, g); };
        config.onDelete = [this](const GoalRow& g) { goalsConfirmDelete(this, container_, state_, g); };
        config.onToggleDone = [this](const GoalRow& g) { state_.toggleDone(g); };
        if (state_.editingId()) config.editingId = QString::fromStdString(*state_.editingId());
        config.editingText = state_.editingText();
        config.onStartTitleEdit = [this](const GoalRow& g) { state_.startTitleEdit(g); };
        config.onSubmitTitleEdit = [this](const GoalRow& g, const QString& t) { state_.submitTitleEdit(g, t); };
        config.onCancelTitleEdit = [this] { state_.cancelTitleEdit(); };
        // The table stays and takes the new rows; only a change of what the card shows swaps it.
        if (table_) {
            table_->setConfig(l10n, std::move(config));
        } else {
            table_ = new GoalWeekTable(l10n, std::move(config), this);
            showContent(table_);
        }
        return;
    }
    // Dropped before the card's content is swapped, so that the next view with rows builds a new
    // table instead of configuring the one being replaced.
    table_ = nullptr;
    QWidget* next = nullptr;
    if (shown && !view.hasError()) {
        next = goalLabel(QStringLiteral("goals-week-empty"),
                         l10n.goalsNoWeeklyGoalsYet(),
                         GoalText::head, this);
    } else if (view.hasError()) {
        next = goalLabel(QStringLiteral("goals-week-error"), goalsFailureText(l10n), GoalText::meta, this);
    } else {
        // Reached only with no value, no previous value and no error, which is a first load.
        next = new GoalBusyRing(this);
        next->setObjectName(QStringLiteral("goals-week-loading"));
    }
    showContent(next);
}

void GoalsWeekPage::rebuildPanel() {
    split_->setPanel(goalsUpstreamPanel(this, GoalKind::monthly,
                                        l10nOf(this).goalsOpenMonthlyGoals(),
                                        state_.openMonthly(), [this](const GoalRow& goal) { state_.addFromMonthly(goal); }));
}

QString GoalsWeekPage::cardTitle() {
    return l10nOf(this).goalsWeeklyGoals();
}

} // namespace zp
