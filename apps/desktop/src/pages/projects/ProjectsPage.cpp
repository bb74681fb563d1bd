/*
 * Draws the projects page from a page state object and passes the user's edits back to it. A state
 * change or a new value of today's date runs render(), which refills the chart, banner, progress
 * bar and empty hint and then brings the cards in line with the project list. Cards are held in a
 * map by project id and reused between renders, while missing ones are built over several turns of
 * the event loop. The form at the bottom creates projects through a callback and shows the message
 * it returns. The page renders once before the first load is queued, so an empty list is a normal
 * state here.
 */
#include "apps/desktop/src/pages/projects/ProjectsPage.h"

#include "apps/desktop/src/app/GuardedAction.h"
#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/projects/ProjectCard.h"
#include "apps/desktop/src/pages/projects/ProjectsPageState.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/widgets/projects/GanttChart.h"
#include "apps/desktop/src/widgets/review/ReviewStyle.h"
#include "apps/desktop/src/widgets/shell/ShellStyle.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zp {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

NewProjectForm::NewProjectForm(Submit submit, QWidget* parent) : QWidget(parent), submit_(std::move(submit)) {
    setObjectName(QStringLiteral("project-new-form"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("project-new-name"));
    button_ = new GhostButton(QStringLiteral("project-new-submit"), QString(), this);
    row->addWidget(field_, 1);
    row->addWidget(button_);
    column->addLayout(row);
    error_ = new ErrorBanner(QStringLiteral("project-new-error"), this);
    column->addWidget(error_);
    // Enter in the field and a click on the button share this path. The explicit this-> is needed
    // because the constructor's parameter submit hides the method of the same name.
    auto run = [this] { GuardedAction(QStringLiteral("projects.create")).run(this, [this] { this->submit(); }); };
    connect(field_, &QLineEdit::returnPressed, this, run);
    connect(button_, &QAbstractButton::clicked, this, run);
    relabel();
}

void NewProjectForm::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    decorateField(field_, l10n.projectsNameHint());
    button_->setText(l10n.projectsNewProject());
    // The new text may be wider or narrower, so the layout is told to ask for the button's size
    // again.
    button_->updateGeometry();
}

void NewProjectForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

QString NewProjectForm::errorMessage() const { return error_->message(); }

void NewProjectForm::submit() {
    // Disabling the button does not stop Enter in the field, so this flag is what drops a second
    // submit while the first is still running.
    if (busy_) return;
    busy_ = true;
    button_->setEnabled(false);
    error_->setMessage(std::nullopt);
    // The form may be destroyed while the callback runs; the pointer then turns null and no member
    // is touched afterwards.
    QPointer<NewProjectForm> self(this);
    const auto message = submit_(field_->text()); // the store trims
    if (!self) return;
    busy_ = false;
    button_->setEnabled(true);
    error_->setMessage(message);
    // No message means success. After a failure the typed name stays in the field so that the user
    // can correct it.
    if (!message) field_->clear();
}

ProjectsPage::ProjectsPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), state_(std::make_unique<ProjectsPageState>(container)) {
    setObjectName(QStringLiteral("projects-page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = reviewLabel(QStringLiteral("projects-title"), &ThemeTokens::ink, 22, this, QFont::Medium);
    subtitle_ = reviewLabel(QStringLiteral("projects-subtitle"), &ThemeTokens::meta, 12.5, this);
    subtitle_->setWordWrap(true);
    chart_ = new GanttChart(this);
    banner_ = new ErrorBanner(QStringLiteral("projects-page-error"), this);
    loading_ = thinProgressBar(this);
    loading_->setObjectName(QStringLiteral("projects-loading"));
    empty_ = reviewLabel(QStringLiteral("projects-empty-hint"), &ThemeTokens::faint, 13, this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(0, 16, 0, 16);
    empty_->setWordWrap(true);
    cards_ = new QVBoxLayout;
    cards_->setSpacing(0);
    // The language is looked up when the form is submitted, not here, so a message follows a later
    // change of language.
    form_ = new NewProjectForm([this](const QString& name) { return state_->createProject(l10nOf(this), name); }, this);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    column->addWidget(chart_);
    column->addWidget(banner_);
    column->addWidget(loading_);
    column->addWidget(empty_);
    column->addLayout(cards_);
    column->addWidget(form_);
    column->addStretch(1);

    // Hooked up only after the widgets exist, because render() uses the chart, banner, labels and
    // card layout without checking them.
    state_->onChanged = [this] { render(); };
    container_.listen(todayProvider, this, [this] { render(); });
    relabel();
    render();
    // The first load runs after the page is on screen, behind the progress bar.
    QPointer<ProjectsPage> self(this);
    QMetaObject::invokeMethod(
        this, [self] { if (self) self->state_->reload(); }, Qt::QueuedConnection);
}

// The handler captures the page, so it is taken off before the members go away; a change reported
// during teardown then cannot reach render().
ProjectsPage::~ProjectsPage() { state_->onChanged = nullptr; }

void ProjectsPage::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    title_->setText(l10n.projectsPageTitle());
    subtitle_->setText(l10n.projectsPageSubtitle());
    empty_->setText(l10n.projectsEmptyHint());
}

void ProjectsPage::changeEvent(QEvent* event) {
    // relabel() covers the three fixed labels; render() is needed as well for the texts that
    // travel inside the chart's configuration.
    if (event->type() == QEvent::LanguageChange) {
        relabel();
        render();
    }
    QWidget::changeEvent(event);
}

// Without a range to start from, the dialog opens on a week that begins today, both ends included:
// 10 May gives 10 to 16 May. The system clock stands in when the provider's day cannot be parsed.
std::optional<DayRange> ProjectsPage::pickRange(const std::optional<DayRange>& initial) {
    DayRange start;
    if (initial) {
        start = *initial;
    } else {
        const QDate today =
            gantt::parseDay(container_.read(todayProvider)).value_or(QDateTime::currentDateTime().date());
        start = {today, today.addDays(6)};
    }
    auto dialogs = container_.read(dialogsProvider);
    return dialogs->dateRange(this, start, QDate(2000, 1, 1), QDate(2100, 12, 31));
}

// Null means either that the project is unknown or that its card still waits for a later slice, so
// callers have to check.
ProjectCard* ProjectsPage::cardOf(const std::string& projectId) const {
    auto it = cardById_.find(projectId);
    return it == cardById_.end() ? nullptr : it->second;
}

QString ProjectsPage::bannerMessage() const { return banner_->message(); }

void ProjectsPage::render() {
    const AppLocalizations& l10n = l10nOf(this);
    GanttChartConfig config;
    config.projects = state_->ganttProjects();
    config.dayWidth = 26;
    config.headerLabel = l10n.projectsPageTitle();
    config.emptyLabel = l10n.projectsGanttEmpty();
    // replace() edits the string in place, hence the QString copy. With n = 3, the placeholder {n}
    // becomes 3.
    config.unscheduledLabel = [&l10n](int n) {
        return QString(l10n.projectsGanttUnscheduled()).replace(QStringLiteral("{n}"), QString::number(n));
    };
    config.selectedMilestoneId = state_->selectedMilestoneId();
    config.onSelectMilestone = [this](const std::string& id) { state_->selectMilestone(id); };
    config.onRangeChanged = [this](const std::string& id, const std::optional<QString>& start, const QString& target) {
        // The inner lambda holds references to this callback's arguments, so it must not be kept
        // beyond the call to run().
        GuardedAction(QStringLiteral("projects.gantt.range")).run(this, [&] {
            state_->ganttRangeChanged(l10nOf(this), id, start, target);
        });
    };
    config.startHandleTooltip = l10n.projectsGanttStartHandle();
    config.endHandleTooltip = l10n.projectsGanttEndHandle();
    chart_->setConfig(std::move(config));

    banner_->setMessage(state_->error());
    const auto& projects = state_->projects();
    loading_->setVisible(state_->loading());
    // The hint waits until loading has ended; otherwise the first load would briefly claim that
    // there are no projects.
    empty_->setVisible(!state_->loading() && projects.empty());
    renderCards();
}

// Works in three passes: keep or build cards, drop those of projects no longer listed, then put
// the built ones in order and present them. It may run again at any time, since it starts from the
// current list and map.
void ProjectsPage::renderCards() {
    const auto& projects = state_->projects();
    // Cards are kept by project id, so an open form or a banner survives a reload. Thousands of
    // task lines built at once would hold the first frame for seconds, so new cards come in
    // slices, one slice a turn of the event loop, in the list's order.
    std::map<std::string, ProjectCard*> kept;
    std::size_t newLines = 0;
    bool more = false;
    for (const auto& p : projects) {
        ProjectCard* card = cardOf(p.id);
        if (!card) {
            // The first new card of a pass is built whatever its size, or a project above the
            // limit would never get one. With a limit of 100, a card of 60 tasks brings newLines
            // to 61; a following project of 40 tasks then waits (101), while one of 39 is built
            // (100).
            if (newLines > 0 && newLines + p.milestones.size() > newLinesPerTurn) {
                more = true;
                // The loop goes on instead of stopping, because built cards further down must
                // still reach kept; the next pass deletes whatever is missing from it.
                continue;
            }
            // The extra one stands for the card itself, so projects without tasks use up the limit
            // too.
            newLines += p.milestones.size() + 1;
            // A copy, because p refers to the state's list, which a reload can replace while the
            // card's callbacks live on.
            const std::string id = p.id;
            ProjectCardCallbacks callbacks;
            callbacks.pickRange = [this](const std::optional<DayRange>& initial) { return pickRange(initial); };
            callbacks.addTask = [this, id](const QString& title, const DayRange& range) {
                return state_->addTask(l10nOf(this), id, title, range);
            };
            callbacks.setRange = [this](const MilestoneRow& task, const std::optional<QString>& s,
                                        const std::optional<QString>& t) {
                return state_->setTaskRange(l10nOf(this), task, s, t);
            };
            callbacks.setAchieved = [this](const MilestoneRow& task, bool achieved) {
                return state_->setTaskAchieved(l10nOf(this), task, achieved);
            };
            callbacks.renameProject = [this, id](const QString& name) {
                return state_->renameProject(l10nOf(this), id, name);
            };
            callbacks.renameTask = [this](const MilestoneRow& task, const QString& title) {
                return state_->renameMilestone(l10nOf(this), task, title);
            };
            callbacks.selectTask = [this](const std::string& taskId) { state_->selectMilestone(taskId); };
            card = new ProjectCard(p, std::move(callbacks), this);
        }
        kept[p.id] = card;
    }
    // The card disappears at once but is deleted from the event loop, as this code may be running
    // inside one of that card's own callbacks.
    for (auto& [id, card] : cardById_)
        if (!kept.count(id)) {
            card->hide();
            card->deleteLater();
        }
    cardById_ = kept;
    const QString today = qs(container_.read(todayProvider));
    // Counts built cards only, so a waiting project leaves no hole. With A and C built and B
    // waiting, they take 0 and 1; once B is built it goes in at 1, and C, pushed to 2, needs no
    // move.
    int index = 0;
    for (const auto& p : projects) {
        ProjectCard* card = cardOf(p.id);
        if (!card) continue;
        // A new card is not in the layout yet and yields -1, so it always goes in here. Cards
        // already in place are left alone to spare a new layout.
        if (cards_->indexOf(card) != index) {
            cards_->removeWidget(card);
            cards_->insertWidget(index, card);
        }
        card->present(p, today, state_->scheduledOf(p.id), state_->selectedMilestoneId(), index > 0);
        card->setVisible(true);
        ++index;
    }
    // At most one slice is queued, however often render() runs in between. The flag is cleared
    // before renderCards() so that this call can queue the next slice itself.
    if (more && !slicePending_) {
        slicePending_ = true;
        QPointer<ProjectsPage> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self) return;
                self->slicePending_ = false;
                self->renderCards();
            },
            Qt::QueuedConnection);
    }
}

// An empty list counts as built. Otherwise the answer stays false until the last queued slice has
// run.
bool ProjectsPage::allCardsBuilt() const {
    for (const auto& p : state_->projects())
        if (!cardOf(p.id)) return false;
    return true;
}

} // namespace zp
