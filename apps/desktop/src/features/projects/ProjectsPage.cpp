/*
 * Builds the projects screen and wires it to a state object that does the loading and writing. The
 * page keeps no project data beyond an index from id to position: a change in the state, in
 * today's date or in the language leads to render(), which reads the state again and hands the
 * result to chart, banner, hint and cards. User actions travel the other way, through callbacks
 * into the state, which reloads after a successful write and signals a new render. The first load
 * is queued, so the constructor draws the loading view before it.
 */
#include "apps/desktop/src/features/projects/ProjectsPage.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/projects/ProjectCard.h"
#include "apps/desktop/src/features/projects/ProjectCardColumn.h"
#include "apps/desktop/src/features/projects/ProjectsPageState.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/features/projects/GanttChart.h"
#include "apps/desktop/src/foundation/controls/ReviewStyle.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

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
    // Enter and the button share one path, so the busy check in submit() covers both.
    auto run = [this] { GuardedAction(QStringLiteral("projects.create")).run(this, [this] { this->submit(); }); };
    connect(field_, &QLineEdit::returnPressed, this, run);
    connect(button_, &QAbstractButton::clicked, this, run);
    relabel();
}

void NewProjectForm::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    decorateField(field_, l10n.projectsNameHint());
    field_->setAccessibleName(l10n.projectsNameHint());
    button_->setText(l10n.projectsNewProject());
    button_->updateGeometry();
}

void NewProjectForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) relabel();
    QWidget::changeEvent(event);
}

QString NewProjectForm::errorMessage() const { return error_->message(); }

// Runs one create at a time: busy_ turns away a second call that arrives while the first is still
// in submit_, such as an Enter press, which the disabled button does not stop.
void NewProjectForm::submit() {
    if (busy_) return;
    busy_ = true;
    button_->setEnabled(false);
    error_->setMessage(std::nullopt);
    // A successful submit_ reloads the state and renders the whole page; if the form is destroyed
    // on the way, self turns null and no member may be touched any more.
    QPointer<NewProjectForm> self(this);
    const auto message = submit_(field_->text()); // the store trims
    if (!self) return;
    busy_ = false;
    button_->setEnabled(true);
    error_->setMessage(message);
    // The name is cleared only after success; after a refusal it stays so the user can correct it.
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
    cards_ = new ProjectCardColumn([this](const std::string& id, QWidget* host) { return makeCard(id, host); },
                                   [this](ProjectCard* card, const std::string& id) { return presentCard(card, id); },
                                   this);
    form_ = new NewProjectForm([this](const QString& name) { return state_->createProject(l10nOf(this), name); }, this);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    column->addWidget(chart_);
    column->addWidget(banner_);
    column->addWidget(loading_);
    column->addWidget(empty_);
    column->addWidget(cards_);
    column->addWidget(form_);
    column->addStretch(1);

    // From here each changed() in the state redraws the page, so the widgets render() touches must
    // exist by now.
    state_->onChanged = [this] { render(); };
    container_.listen(todayProvider, this, [this] { render(); });
    relabel();
    // The state starts with loading() true, so this first pass shows the progress bar and keeps
    // the empty hint hidden.
    render();
    // The first load runs after the page is on screen, behind the progress bar.
    QPointer<ProjectsPage> self(this);
    QMetaObject::invokeMethod(
        this, [self] { if (self) self->state_->reload(); }, Qt::QueuedConnection);
}

// state_ is destroyed after this body; with the hook left in place, a late changed() would call
// render() on a page being torn down.
ProjectsPage::~ProjectsPage() { state_->onChanged = nullptr; }

void ProjectsPage::relabel() {
    const AppLocalizations& l10n = l10nOf(this);
    title_->setText(l10n.projectsPageTitle());
    subtitle_->setText(l10n.projectsPageSubtitle());
    empty_->setText(l10n.projectsEmptyHint());
}

void ProjectsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        relabel();
        // The chart gets its labels as plain text inside the config, so a new language reaches it
        // only through another render().
        render();
    }
    QWidget::changeEvent(event);
}

std::optional<DayRange> ProjectsPage::pickRange(const std::optional<DayRange>& initial) {
    DayRange start;
    if (initial) {
        start = *initial;
    } else {
        // A today text that does not parse falls back to the system clock's date.
        const QDate today =
            gantt::parseDay(container_.read(todayProvider)).value_or(QDateTime::currentDateTime().date());
        // Six days on makes seven with both ends: a Monday start gives Monday through Sunday.
        start = {today, today.addDays(6)};
    }
    auto dialogs = container_.read(dialogsProvider);
    return dialogs->dateRange(this, start, QDate(2000, 1, 1), QDate(2100, 12, 31));
}

QString ProjectsPage::bannerMessage() const { return banner_->message(); }

void ProjectsPage::render() {
    const AppLocalizations& l10n = l10nOf(this);
    GanttChartConfig config;
    config.projects = state_->ganttProjects();
    config.dayWidth = 26;
    config.headerLabel = l10n.projectsPageTitle();
    config.emptyLabel = l10n.projectsGanttEmpty();
    config.unscheduledLabel = [&l10n](int n) {
        // The text is copied before replace(), which edits in place; with n = 3 each {n} in it
        // becomes 3.
        return QString(l10n.projectsGanttUnscheduled()).replace(QStringLiteral("{n}"), QString::number(n));
    };
    config.selectedMilestoneId = state_->selectedMilestoneId();
    config.onSelectMilestone = [this](const std::string& id) { state_->selectMilestone(id); };
    config.onRangeChanged = [this](const std::string& id, const std::optional<QString>& start, const QString& target) {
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
    // An empty list while loading only means not known yet, so the hint waits until loading has
    // ended.
    empty_->setVisible(!state_->loading() && projects.empty());
    renderCards();
}

// Rebuilds the index before the cards are updated, since makeCard() and presentCard() find their
// rows through it. Ids a and b give a = 0 and b = 1; the positions hold only until the next reload
// replaces the list.
void ProjectsPage::renderCards() {
    const auto& projects = state_->projects();
    projectIndex_.clear();
    for (std::size_t i = 0; i < projects.size(); ++i) projectIndex_[projects[i].id] = i;
    cards_->setProjects(projects);
}

ProjectCard* ProjectsPage::makeCard(const std::string& projectId, QWidget* host) {
    // The callbacks outlive this call, so they capture their own copy of the id, not the reference
    // and not a position that a reload may shift.
    const std::string id = projectId;
    ProjectCardCallbacks callbacks;
    callbacks.pickRange = [this](const std::optional<DayRange>& initial) { return pickRange(initial); };
    callbacks.addTask = [this, id](const QString& title, const DayRange& range) {
        return state_->addTask(l10nOf(this), id, title, range);
    };
    callbacks.setRange = [this](const MilestoneRow& task, const std::optional<QString>& s,
                                const std::optional<QString>& t) { return state_->setTaskRange(l10nOf(this), task, s, t); };
    callbacks.setAchieved = [this](const MilestoneRow& task, bool achieved) {
        return state_->setTaskAchieved(l10nOf(this), task, achieved);
    };
    callbacks.renameProject = [this, id](const QString& name) { return state_->renameProject(l10nOf(this), id, name); };
    callbacks.renameTask = [this](const MilestoneRow& task, const QString& title) {
        return state_->renameMilestone(l10nOf(this), task, title);
    };
    callbacks.selectTask = [this](const std::string& taskId) { state_->selectMilestone(taskId); };
    return new ProjectCard(state_->projects()[projectIndex_.at(projectId)], std::move(callbacks), host);
}

// Reads the row afresh by id and passes on what the card reports. at() throws for an id outside
// the last rendered list, so the column may ask only for ids it was given.
bool ProjectsPage::presentCard(ProjectCard* card, const std::string& projectId) {
    const ProjectRow& p = state_->projects()[projectIndex_.at(projectId)];
    return card->present(p, qs(container_.read(todayProvider)), state_->scheduledOf(p.id), state_->selectedMilestoneId());
}

ProjectCard* ProjectsPage::cardOf(const std::string& projectId) const { return cards_->cardOf(projectId); }

} // namespace zp
