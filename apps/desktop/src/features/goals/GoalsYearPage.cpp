/*
 * Shows the year's goals in one card whose body is a table, an empty note, a load error or a
 * loading ring, chosen in rebuild from the state's goals. A table already up is kept and given the
 * new rows; otherwise the body is swapped. Results of the goal launcher's dialogs go into the
 * state, and its changed signal leads back to rebuild unless the tab is shelved. The state's
 * failed flag has its own line above the card, apart from a load error, which takes the card's
 * body.
 */
#include "apps/desktop/src/features/goals/GoalsYearPage.h"

#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/goals/GoalsPageControls.h"
#include "apps/desktop/src/foundation/controls/DialogButton.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/GoalLauncher.h"
#include "apps/desktop/src/foundation/controls/SectionCard.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/features/goals/GoalUpstreamPanel.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace zp {

namespace {

QString cardTitle(QWidget* context) {
    return l10nOf(context).goalsYearlyGoals();
}

} // namespace

GoalsYearPage::GoalsYearPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), state_(container) {
    setObjectName(QStringLiteral("goals-year-page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    error_ = goalLabel(QStringLiteral("goal-year-error"), QString(), GoalText::meta, this);
    column->addWidget(error_);
    auto* cardBody = new QWidget(this);
    cardColumn_ = new QVBoxLayout(cardBody);
    cardColumn_->setContentsMargins(0, 0, 0, 0);
    card_ = new SectionCard(cardTitle(this), QString(), cardBody, this);
    column->addWidget(card_);
    // A hidden tab leaves its rows until it is shown again.
    connect(&state_, &GoalsTabState::changed, this, [this] {
        if (!goalsTabShelved(this)) rebuild();
    });
    rebuild();
}

void GoalsYearPage::startVisit() {
    state_.startVisit();
    rebuild();
}

void GoalsYearPage::rebuild() {
    const AppLocalizations& l10n = l10nOf(this);
    error_->setText(state_.failed() ? goalsFailureText(l10n) : QString());
    error_->setVisible(state_.failed());
    const auto& goals = state_.goals();
    const auto& shown = goals.valueOrPrevious();
    // The short way needs a table already up. When the list goes from empty to one goal, table_ is
    // still null, so the code falls through and builds the add button and the table together.
    if (shown && !goals.hasError() && !shown->empty() && table_) {
        // The table stays and takes the new rows; only a change of what the card shows swaps it.
        table_->setConfig(l10n, tableConfig(*shown));
        return;
    }
    // The old table sits inside the body that is about to be replaced, so the pointer is dropped
    // before replaceContent runs.
    table_ = nullptr;
    QWidget* next = nullptr;
    if (shown && !goals.hasError()) {
        next = new QWidget(this);
        auto* column = new QVBoxLayout(next);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* add = new DialogButton(QStringLiteral("goal-year-add"),
                                     l10n.goalsNewGoal(),
                                     DialogButton::Look::text, next);
        connect(add, &QAbstractButton::clicked, this, [this] { createGoal(); });
        column->addWidget(add, 0, Qt::AlignLeft);
        if (shown->empty()) {
            column->addWidget(goalLabel(QStringLiteral("goal-year-goals-empty"),
                                        l10n.goalsNoGoalsThisYear(),
                                        GoalText::meta, next));
        } else {
            table_ = new GoalsPeriodTable(l10n, tableConfig(*shown), next);
            column->addWidget(table_);
        }
    } else if (goals.hasError()) {
        next = goalLabel(QStringLiteral("goal-year-load-error"), goalsFailureText(l10n), GoalText::meta, this);
    } else {
        next = new GoalBusyRing(this);
        next->setObjectName(QStringLiteral("goal-year-loading"));
    }
    replaceContent(body_, next, cardColumn_, 0);
}

// The shared row actions come from goalsRowCalls; openPeriod is added on top, and it is what gives
// this table its period column.
GoalsPeriodTable::Config GoalsYearPage::tableConfig(const std::vector<GoalRow>& goals) {
    GoalsRowCalls calls = goalsRowCalls(this, container_, state_);
    calls.openPeriod = [this](const GoalRow& g) { editPeriod(g); };
    return {QStringLiteral("goal-year"), goals, state_.editingId(), state_.editingText(), std::move(calls)};
}

// The form blocks until it closes while events still run, so the page can be destroyed in the
// meantime. The QPointer is null then, and neither state_ nor any other member is touched. An
// empty result creates nothing.
void GoalsYearPage::createGoal() {
    QPointer<GoalsYearPage> alive(this);
    const GoalPeriod year = state_.period();
    GoalFormRequest request;
    request.initialPeriodStart = year.startUtc();
    request.initialPeriodEnd = year.endUtc();
    // The bounds are UTC instants, so the form has to read its days in UTC as well. A start of 1
    // January 00:00 UTC would show as 31 December in a local zone west of it.
    request.newGoalZone = GoalDayZone::utc;
    const auto result = container_.read(goalLauncherProvider)->goalForm(this, request);
    if (!alive || !result) return;
    state_.createFromForm(*result);
}

// Guarded like createGoal; an empty result leaves the goal's period as it was.
void GoalsYearPage::editPeriod(const GoalRow& goal) {
    QPointer<GoalsYearPage> alive(this);
    const auto result =
        container_.read(goalLauncherProvider)->goalPeriod(this, goal.periodStart, goal.periodEnd, GoalDayZone::utc);
    if (!alive || !result) return;
    state_.savePeriod(goal, *result);
}

void GoalsYearPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // The card's title is set in the constructor and rebuild does not touch it, so a new
        // language has to be applied here.
        card_->setTexts(cardTitle(this), QString());
        table_ = nullptr; // the add button is relabelled with the rest
        rebuild();
    }
    QWidget::changeEvent(event);
}

} // namespace zp
