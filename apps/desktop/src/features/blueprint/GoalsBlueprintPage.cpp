/*
 * Lays out the goals blueprint page and stands between the matrix, which only reports changes, and
 * the goal store. A change travels from a matrix callback, through a dialog where one is needed,
 * into a guarded store write; success shows a status line and calls load(), which reads the data
 * again and hands new rows to the matrix. A failed write ends in an error line and leaves the
 * matrix as it was. The page may be gone when a dialog returns, so the code after it checks for
 * that. Loads that overlap are told apart by generation_.
 */
#include "apps/desktop/src/features/blueprint/GoalsBlueprintPage.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/features/blueprint/GoalBlueprintBand.h"
#include "apps/desktop/src/features/blueprint/GoalPositionPanel.h"
#include "apps/desktop/src/foundation/controls/FramedBox.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/GoalsTabState.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/DataProviders.h"
#include "apps/desktop/src/state/GoalProviders.h"
#include "apps/desktop/src/foundation/theme/ThemeTokens.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "apps/desktop/src/foundation/dialogs/GoalLauncher.h"
#include "apps/desktop/src/foundation/controls/UiTimer.h"
#include "apps/desktop/src/foundation/controls/GoalStyle.h"
#include "apps/desktop/src/features/goals/GoalUpstreamPanel.h"
#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_data/stores/GoalYearView.h"
#include "core_data/stores/ProjectStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace zp {

namespace {

const QString kTag = QStringLiteral("blueprint");

// The matrix block: a thin bordered card as wide as the page.
class GoalCard : public QFrame {
public:
    // The frame's own margin of 8 keeps the content off the border, as the layout inside has none.
    explicit GoalCard(QWidget* parent) : QFrame(parent) { setContentsMargins(8, 8, 8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFramedBox(p, rect(), ThemeTokens::of(this).line, Qt::NoBrush, 4);
    }
};

} // namespace

// Gives one row per project domain in the order of projectDomainKeys, empty ones too. A goal whose
// domain is missing or not in that list appears in no row, nor does a blueprint goal without a
// horizon. Yearly goals follow the blueprint goals in the short list.
std::vector<GoalBlueprintRow> buildBlueprintRows(const std::vector<GoalRow>& goals,
                                                 const std::vector<GoalRow>& yearlyGoals) {
    std::vector<GoalBlueprintRow> rows;
    for (std::string_view key : projectDomainKeys) {
        GoalBlueprintRow row;
        row.domain = QString::fromUtf8(key.data(), int(key.size()));
        // Indexing alone creates the entry, so a domain without goals still has an empty list for
        // every tab.
        for (GoalHorizon h : GoalBlueprintMatrix::tabHorizons()) row.goalsByHorizon[h];
        for (const auto& g : goals) {
            if (g.kind != GoalKind::blueprint || g.domain != std::string(key) || !g.horizon) continue;
            // A near goal is filed under short but keeps near in its own horizon field.
            const GoalHorizon h = *g.horizon == GoalHorizon::near_ ? GoalHorizon::short_ : *g.horizon;
            row.goalsByHorizon[h].push_back(g);
        }
        for (const auto& g : yearlyGoals)
            if (g.kind == GoalKind::yearly && g.domain == std::string(key))
                row.goalsByHorizon[GoalHorizon::short_].push_back(g);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The step down that a split takes: long gives mid and mid gives short. No horizon counts as
// ultimate and gives long; short and near have nothing below them and give none.
std::optional<GoalHorizon> GoalsBlueprintPage::childHorizon(std::optional<GoalHorizon> horizon) {
    switch (horizon.value_or(GoalHorizon::ultimate)) {
    case GoalHorizon::ultimate: return GoalHorizon::long_;
    case GoalHorizon::long_: return GoalHorizon::mid;
    case GoalHorizon::mid: return GoalHorizon::short_;
    default: return std::nullopt;
    }
}

// The card starts with a busy ring and a hidden matrix, and the first load that succeeds swaps
// them. load() comes last, as it works with the placeholder and the matrix made before it.
GoalsBlueprintPage::GoalsBlueprintPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("goals-blueprint-page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const AppLocalizations& l10n = l10nOf(parent ? parent : this);
    band_ = new GoalBlueprintBand(l10n, QString::fromStdString(container_.read(todayProvider)), this);
    column->addWidget(band_);
    // Makes a hidden line named by key; showStatus() fills and shows it later.
    auto line = [&](const char* key) {
        auto* l = goalLabel(QString::fromLatin1(key), QString(), GoalText::meta, this);
        l->setVisible(false);
        column->addWidget(l);
        return l;
    };
    goalSavedLine_ = line("goal-blueprint-goal-saved");
    goalDeletedLine_ = line("goal-blueprint-goal-deleted");
    goalErrorLine_ = line("goal-blueprint-goal-error");
    splitSavedLine_ = line("goal-split-saved");
    splitErrorLine_ = line("goal-split-failed");
    column->addSpacing(12);

    auto* content = new QHBoxLayout;
    content->setSpacing(30);
    rail_ = new GoalBlueprintFacetRail(l10n, 4, this);
    rail_->setFixedWidth(220);
    content->addWidget(rail_, 0, Qt::AlignTop);
    auto* main = new QVBoxLayout;
    main->setSpacing(12);
    content->addLayout(main, 1);
    column->addLayout(content);

    // The panel stores its brand goals itself and needs no load() of the page, since
    // buildBlueprintRows() takes in no goals of that kind.
    main->addWidget(new GoalPositionPanel(container_, l10n, this));
    auto* card = new GoalCard(this);
    cardColumn_ = new QVBoxLayout(card);
    cardColumn_->setContentsMargins(0, 0, 0, 0);
    placeholder_ = new GoalBusyRing(card);
    placeholder_->setObjectName(QStringLiteral("goal-blueprint-loading"));
    cardColumn_->addWidget(placeholder_, 0, Qt::AlignCenter);
    main->addWidget(card);
    main->addStretch(1);

    GoalBlueprintCallbacks cb;
    cb.onCreate = [this](const QString& d, GoalHorizon h, const QString& t) { createGoalInline(d, h, t); };
    cb.onRename = [this](const GoalRow& g, const QString& t) { renameGoal(g, t); };
    // The period passed in is not used: editGoalPeriod() takes it from the goal and asks for the
    // new one in a dialog.
    cb.onEditPeriod = [this](const GoalRow& g, std::int64_t, std::optional<std::int64_t>) { editGoalPeriod(g); };
    cb.onToggleDone = [this](const GoalRow& g, bool done) { toggleGoalDone(g, done); };
    cb.onDelete = [this](const GoalRow& g) { confirmDeleteGoal(g); };
    cb.onEdit = [this](const GoalRow& g) { openEditGoal(g); };
    cb.onSplit = [this](const GoalRow& g) { openSplit(g); };
    matrix_ = new GoalBlueprintMatrix(l10n, std::move(cb), card);
    matrix_->setVisible(false);
    cardColumn_->addWidget(matrix_);
    showStatus();
    load();
}

void GoalsBlueprintPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rail_->setVisible(width() >= facetRailFrom);
}

// The check of band_ turns away a change that comes before the band is made. The positioning panel
// is not touched here, as it relabels itself in its own changeEvent().
void GoalsBlueprintPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !band_) return;
    const AppLocalizations& l10n = l10nOf(this);
    // The band and the rail hold nothing but texts: made again in the new language.
    auto* band = new GoalBlueprintBand(l10n, band_->findChild<ShellLabel*>(QStringLiteral("goal-blueprint-band-today"))->text(), this);
    // replaceWidget() hands back the old layout item, which the caller then owns, and leaves the
    // old widget alive; hence both the delete and the deleteLater().
    delete layout()->replaceWidget(band_, band);
    band_->deleteLater();
    band_ = band;
    auto* rail = new GoalBlueprintFacetRail(l10n, 4, this);
    rail->setFixedWidth(220);
    // isVisibleTo() asks whether the rail would show inside the page, so what resizeEvent() chose
    // survives a language change while the page itself is hidden.
    rail->setVisible(rail_->isVisibleTo(this));
    delete layout()->replaceWidget(rail_, rail);
    rail_->deleteLater();
    rail_ = rail;
    matrix_->setLocalizations(l10n);
    showStatus();
}

// Reads at once but hands the result over in the timer's callback. data is shared so that it lives
// on after load() has returned. If calls 4 and 5 are both waiting, call 4 finds generation_ at 5
// and is dropped.
void GoalsBlueprintPage::load() {
    const std::uint64_t generation = ++generation_;
    auto data = std::make_shared<Data>();
    // One guard covers all the reads: if one of them fails, none of the data is shown.
    const auto failure = attempt([&] {
        GoalStore& store = *container_.read(goalStoreProvider);
        const GoalYearView year = loadGoalYearView(store, goalsCurrentYear(container_));
        const std::vector<GoalRow> all = store.listGoals();
        data->servesIndex = loadGoalServesIndex(store, all);
        data->rows = buildBlueprintRows(all, year.goals);
        loadGoalBalanceData(store, goalsCurrentMonth(container_));
    });
    if (failure) printFailure(kTag, *failure);
    // The result arrives after the next frame, as an awaited load would; the view keeps the
    // previous matrix until then, and a load that a newer one overtook is dropped.
    UiTimer* arrival = makeUiTimer(this);
    // The page is the connection's context, so the callback is not run once the page is destroyed.
    connect(arrival, &UiTimer::timeout, this, [this, arrival, generation, data, failure] {
        arrival->deleteLater();
        if (generation != generation_) return;
        if (failure) {
            // The error text takes the ring's place only while nothing has loaded yet; later
            // failures keep the last matrix on screen. A repeated failure replaces the earlier
            // error text, to which placeholder_ then points.
            if (!loaded_) {
                delete placeholder_;
                placeholder_ = goalLabel(QStringLiteral("goal-blueprint-load-error"), goalsFailureText(l10nOf(this)),
                                         GoalText::meta, this);
                cardColumn_->insertWidget(0, placeholder_);
            }
            return;
        }
        loaded_ = true;
        // Removes the ring or an earlier error text. On later loads placeholder_ is null and the
        // delete does nothing.
        delete placeholder_;
        placeholder_ = nullptr;
        // Each load has its own data, so the callback can move it into the matrix.
        matrix_->setData(std::move(data->rows), std::move(data->servesIndex));
        matrix_->setVisible(true);
    });
    arrival->start(std::chrono::milliseconds(0));
}

void GoalsBlueprintPage::showStatus() {
    const AppLocalizations& l10n = l10nOf(this);
    auto set = [](ShellLabel* l, bool on, const QString& text) {
        l->setText(on ? text : QString());
        l->setVisible(on);
    };
    set(goalSavedLine_, goalSaved_, l10n.goalsGoalSaved());
    set(goalDeletedLine_, goalDeleted_, l10n.goalsGoalDeleted());
    set(goalErrorLine_, goalError_.has_value(), goalError_.value_or(QString()));
    set(splitSavedLine_, splitSaved_,
        l10n.goalsSplitAndSavedTo());
    set(splitErrorLine_, splitError_.has_value(), splitError_.value_or(QString()));
}

// Resets the messages of goal writes but not those of a split, which writeSplit() handles itself.
void GoalsBlueprintPage::clearGoalStatus() {
    goalSaved_ = false;
    goalDeleted_ = false;
    goalError_.reset();
    showStatus();
}

// Runs the step before returning, so the step may capture by reference. flag points to goalSaved_
// or goalDeleted_ and is set only after the step went through. On failure nothing is reloaded.
void GoalsBlueprintPage::goalWrite(bool* flag, const std::function<void()>& step) {
    if (auto failure = attempt(step)) {
        printFailure(kTag, *failure);
        goalError_ = goalsFailureText(l10nOf(this));
        showStatus();
        return;
    }
    *flag = true;
    showStatus();
    load();
}

// A blank title is dropped before the status is touched. Domain and horizon come from the matrix,
// so the new goal turns up under them after the reload.
void GoalsBlueprintPage::createGoalInline(const QString& domain, GoalHorizon horizon, const QString& title) {
    const QString t = title.trimmed();
    if (t.isEmpty()) return;
    clearGoalStatus();
    goalWrite(&goalSaved_, [&] {
        container_.read(goalStoreProvider)
            ->createGoal(GoalKind::blueprint, t.toStdString(), {.domain = domain.toStdString(), .horizon = horizon});
    });
}

// A blank title, or one that equals the stored title once trimmed, writes nothing and causes no
// reload.
void GoalsBlueprintPage::renameGoal(const GoalRow& goal, const QString& title) {
    const std::string t = title.trimmed().toStdString();
    if (t.empty() || t == goal.title) return;
    goalWrite(&goalSaved_, [&] { container_.read(goalStoreProvider)->updateGoal(goal.id, {.title = t}); });
}

void GoalsBlueprintPage::editGoalPeriod(const GoalRow& goal) {
    // The dialog returns only when it is done, and the page may be destroyed meanwhile; alive is
    // null then and no member may be used.
    QPointer<GoalsBlueprintPage> alive(this);
    // Blueprint periods are shown as local days, so the dialog works in local days as well.
    const auto result =
        container_.read(goalLauncherProvider)->goalPeriod(this, goal.periodStart, goal.periodEnd, GoalDayZone::local);
    if (!alive || !result) return;
    clearGoalStatus();
    GoalUpdate u;
    u.periodStart = result->startMillis;
    u.periodEnd = result->endMillis;
    // An unset field means no change, which renameGoal() relies on when it passes the title alone.
    // Taking the end away therefore has to be asked for in clear.
    if (!result->endMillis) u.clear.insert(GoalField::periodEnd);
    goalWrite(&goalSaved_, [&] { container_.read(goalStoreProvider)->updateGoal(goal.id, u); });
}

void GoalsBlueprintPage::toggleGoalDone(const GoalRow& goal, bool done) {
    clearGoalStatus();
    goalWrite(&goalSaved_, [&] {
        container_.read(goalStoreProvider)
            ->updateGoal(goal.id, {.status = done ? GoalStatus::done : GoalStatus::active});
    });
}

// Cancelling leaves the store and the status as they are. A confirmed delete reports through
// goalDeleted_ and so gets its own line.
void GoalsBlueprintPage::confirmDeleteGoal(const GoalRow& goal) {
    QPointer<GoalsBlueprintPage> alive(this);
    const bool confirmed = container_.read(goalLauncherProvider)->confirmDeleteGoal(this);
    if (!alive || !confirmed) return;
    clearGoalStatus();
    goalWrite(&goalDeleted_, [&] { container_.read(goalStoreProvider)->deleteGoal(goal.id); });
}

// For a goal without a domain the form opens with an empty one, and without a horizon with
// ultimate. Nothing is written when the form gives no result.
void GoalsBlueprintPage::openEditGoal(const GoalRow& goal) {
    QPointer<GoalsBlueprintPage> alive(this);
    GoalFormRequest request;
    request.existing = goal;
    request.domainKey = QString::fromStdString(goal.domain.value_or(""));
    request.horizon = goal.horizon.value_or(GoalHorizon::ultimate);
    request.compact = true;
    const auto result = container_.read(goalLauncherProvider)->goalForm(this, request);
    if (!alive || !result) return;
    writeGoal(goal, *result);
}

// Writes the form's fields whether they changed or not. A note, keywords, domain or due date that
// is none is also named in clear, because an unset field alone would leave the old value standing.
void GoalsBlueprintPage::writeGoal(const GoalRow& goal, const GoalFormResult& result) {
    GoalUpdate u;
    u.title = result.title.trimmed().toStdString();
    u.note = trimmedOrNone(result.note);
    u.keywords = trimmedOrNone(result.keywords);
    u.domain = trimmedOrNone(result.domain);
    u.horizon = result.horizon;
    // With a start of 100, a due date of 50 changes the due date alone, while 150 becomes the
    // period's end as well. A start of 0 counts as none, so there 50 becomes the end too.
    u.dueDate = result.dueDate;
    // The due date is the period's end, unless it lies before the start.
    if (result.dueDate && !(goal.periodStart > 0 && *result.dueDate < goal.periodStart)) u.periodEnd = result.dueDate;
    if (!u.domain) u.clear.insert(GoalField::domain);
    if (!u.note) u.clear.insert(GoalField::note);
    if (!u.keywords) u.clear.insert(GoalField::keywords);
    if (!u.dueDate) u.clear.insert(GoalField::dueDate);
    clearGoalStatus();
    goalWrite(&goalSaved_, [&] { container_.read(goalStoreProvider)->updateGoal(goal.id, u); });
}

void GoalsBlueprintPage::openSplit(const GoalRow& goal) {
    QPointer<GoalsBlueprintPage> alive(this);
    const auto result = container_.read(goalLauncherProvider)
                            ->goalSplit(this, goal.horizon.value_or(GoalHorizon::ultimate),
                                        QString::fromStdString(goal.title));
    if (!alive || !result) return;
    writeSplit(goal, *result);
}

void GoalsBlueprintPage::writeSplit(const GoalRow& goal, const GoalSplitResult& result) {
    splitSaved_ = false;
    splitError_.reset();
    showStatus();
    const std::optional<GoalHorizon> child = childHorizon(goal.horizon);
    const GoalPeriod year = goalsCurrentYear(container_);
    // All of it or nothing, so that retrying after a failure makes no duplicates.
    const auto failure = attempt([&] {
        auto repos = container_.read(repositoriesProvider);
        GoalStore& store = *container_.read(goalStoreProvider);
        // The transaction lies inside the guard, so an error leaves the transaction first and
        // attempt() catches it after that. The other way round the error would be caught before
        // the transaction saw it, and the titles already written would be kept.
        repos->transaction([&] {
            for (const QString& title : result.titles) {
                const std::string t = title.toStdString();
                switch (result.target) {
                case GoalSplitTarget::todo: {
                    const std::string todo = repos->todo.create(t);
                    store.link(goal.id, GoalTargetType::todo, todo, GoalRelation::tracks);
                    break;
                }
                case GoalSplitTarget::yearly: {
                    // The new goal spans the current year, the same one load() asks for, and takes
                    // over the parent's domain, which puts it into the same matrix row.
                    const std::string id = store.createGoal(GoalKind::yearly, t,
                                                            {.parentId = goal.id,
                                                             .domain = goal.domain,
                                                             .periodStart = year.startMillis(),
                                                             .periodEnd = year.endMillis()});
                    store.link(id, GoalTargetType::goal, goal.id, GoalRelation::serves);
                    break;
                }
                case GoalSplitTarget::blueprint: {
                    // For an ultimate goal child is long, for a mid one it is short, so the new
                    // goal appears one tab further down.
                    const std::string id = store.createGoal(
                        GoalKind::blueprint, t, {.parentId = goal.id, .domain = goal.domain, .horizon = child});
                    store.link(id, GoalTargetType::goal, goal.id, GoalRelation::serves);
                    break;
                }
                }
            }
        });
    });
    // Nothing was kept, so the matrix still matches the store and no reload is needed.
    if (failure) {
        printFailure(kTag, *failure);
        splitError_ = l10nOf(this).goalsSplitFailedPleaseRetry();
        showStatus();
        return;
    }
    splitSaved_ = true;
    showStatus();
    load();
}

} // namespace zp
