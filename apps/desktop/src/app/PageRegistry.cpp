#include "apps/desktop/src/app/PageRegistry.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/features/blueprint/GoalsBlueprintPage.h"
#include "apps/desktop/src/shell/LedgerShell.h"
#include "apps/desktop/src/features/calendar/CalendarPage.h"
#include "apps/desktop/src/features/goals/GoalsPage.h"
#include "apps/desktop/src/features/habits/HabitManagerPage.h"
#include "apps/desktop/src/features/habits/HabitsPage.h"
#include "apps/desktop/src/features/learning/LearningPage.h"
#include "apps/desktop/src/app/ShellPages.h"
#include "apps/desktop/src/features/mood/MoodPage.h"
#include "apps/desktop/src/features/projects/ProjectsPage.h"
#include "apps/desktop/src/features/settings/SettingsPage.h"
#include "apps/desktop/src/features/today/TodayPage.h"
#include "apps/desktop/src/features/todos/TodoPoolPage.h"
#include "apps/desktop/src/foundation/PageIds.h"

#include <QVBoxLayout>

namespace zp {

namespace {

using L = const AppLocalizations&;

// A built screen inside the shell's page frame ("page-" + its id). The shell's paper scrolls
// it; a scroll area of its own would keep the height of its first layout and clip the page as
// it grows.
QWidget* framed(const char* navId, QWidget* parent, const std::function<QWidget*(QWidget*)>& make) {
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("page-") + QLatin1String(navId));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(make(frame));
    return frame;
}

// The goal tables and the blueprint's facet rail are drawn for more than the paper's limit.
QWidget* widePaper(QWidget* frame) {
    frame->setProperty(widePaperProperty, true);
    return frame;
}

ShellPage moodPage(const PageContext& context, QWidget* parent) {
    return ShellPage{framed(page_id::mood, parent, [&](QWidget* p) { return new MoodPage(context.container, p); })};
}

ShellPage todayPage(const PageContext& context, QWidget* parent) {
    ShellPage page{framed(page_id::today, parent, [&](QWidget* p) { return new TodayPage(context.container, p); })};
    page.pinnedHeader = makeTodayPinnedHeader(context.container, parent);
    page.railPanels = todayRailSources(parent, context.container, context.go);
    return page;
}


ShellPage settingsPage(const PageContext& context, QWidget* parent) {
    SettingsPage* settings = nullptr;
    const QString tab = settingsTabForRoute(context.navId);
    ShellPage page{framed(page_id::settings, parent, [&](QWidget* p) {
        return settings = new SettingsPage(context.container, tab.isEmpty() ? QStringLiteral("appearance") : tab, p);
    })};
    page.reopened = [settings = QPointer<SettingsPage>(settings)](const QString& navId) {
        if (settings) settings->openRoute(navId);
    };
    return page;
}

ShellPage learningPage(const PageContext& context, QWidget* parent) {
    ShellPage page{framed(page_id::learning, parent, [&](QWidget* p) { return new LearningPage(context.container, p); })};
    page.railPanels = learningRailPanels(context.container, parent);
    page.keyHints = false;
    return page;
}

} // namespace

const std::vector<PageEntry>& shellPages() {
    static const std::vector<PageEntry> pages = {
        {page_id::today, [](L l) { return l.navToday(); }, ShellNavIcon::calendarToday, 1, true, todayPage},
        {page_id::inbox, [](L l) { return l.navInbox(); }, ShellNavIcon::checklist, 2, true,
         [](const PageContext& c, QWidget* parent) {
             return ShellPage{framed(page_id::inbox, parent, [&c](QWidget* p) { return new TodoPoolPage(c.container, p); })};
         }},
        {page_id::habitManager, [](L l) { return l.navHabitManager(); }, ShellNavIcon::repeat, 8, true,
         [](const PageContext& c, QWidget* parent) { 
             return ShellPage{framed(page_id::habitManager, parent,
                                     [&c](QWidget* p) { return new HabitManagerPage(c.container, p); })};
         }},
        // Reached by no navigation entry or shortcut.
        {page_id::habits, [](L l) { return l.habitsPageTitle(); }, ShellNavIcon::repeat, 0, false,
         [](const PageContext& c, QWidget* parent) { 
             return ShellPage{framed(page_id::habits, parent, [&c](QWidget* p) { return new HabitsPage(c.container, p); })};
         }},
        {page_id::blueprint, [](L l) { return l.navBlueprint(); }, ShellNavIcon::architecture, 3, true,
         [](const PageContext& c, QWidget* parent) {
             return ShellPage{widePaper(framed(page_id::blueprint, parent, [&c](QWidget* p) { return new GoalsBlueprintPage(c.container, p); }))};
         }},
        {page_id::goals, [](L l) { return l.navGoals(); }, ShellNavIcon::flag, 4, true,
         [](const PageContext& c, QWidget* parent) {
             return ShellPage{widePaper(framed(page_id::goals, parent, [&c](QWidget* p) { return new GoalsPage(c.container, p); }))};
         }},
        {page_id::projects, [](L l) { return l.navProjects(); }, ShellNavIcon::folder, 5, true,
         [](const PageContext& context, QWidget* parent) {
             return ShellPage{framed(page_id::projects, parent,
                                     [&](QWidget* p) { return new ProjectsPage(context.container, p); })};
         }},
        {page_id::learning, [](L l) { return l.navLearning(); }, ShellNavIcon::school, 6, true, learningPage},
        {page_id::calendar, [](L l) { return l.navCalendar(); }, ShellNavIcon::calendarMonth, 7, true,
         [](const PageContext& c, QWidget* parent) {
             return ShellPage{framed(page_id::calendar, parent, [&c](QWidget* p) { return new CalendarPage(c.container, p); })};
         }},
        {page_id::mood, [](L l) { return l.navMood(); }, ShellNavIcon::selfImprovement, 9, true,
         moodPage},
        {page_id::settings, [](L l) { return l.navSettings(); }, ShellNavIcon::settings, 0, false, settingsPage,
         {page_id::sync, page_id::about}},
    };
    return pages;
}

const PageEntry* findShellPage(const QString& navId) { return findShellPage(shellPages(), navId); }

std::vector<NavEntry> shellNavEntries() { return shellNavEntries(shellPages()); }

ShellNavIcon shellNavIconFor(const QString& id) {
    const PageEntry* entry = findShellPage(id);
    return entry && entry->onRail ? entry->icon : ShellNavIcon::circle;
}

const PageEntry& shellPageFor(const QString& navId) { return shellPageFor(shellPages(), navId); }

std::vector<ShellRailPanel> todayRailPanels(QWidget* context, ProviderContainer& container,
                                            std::function<void(const QString&)> go) {
    const AppLocalizations& l = l10nOf(context);
    std::vector<ShellRailPanel> panels;
    for (const RailPanelSource& panel : todayRailSources(context, container, std::move(go)))
        panels.push_back(panel.in(l));
    return panels;
}

std::vector<RailPanelSource> todayRailSources(QWidget* parent, ProviderContainer& container,
                                              std::function<void(const QString&)> go) {
    const TodayRailParts parts = todayRailParts(container, std::move(go));
    QPointer<QWidget> context(parent);
    auto opening = [context](const std::function<void(QWidget*)>& open) {
        return std::function<void()>([context, open] {
            if (context && open) open(context);
        });
    };
    std::vector<RailPanelSource> panels;
    panels.push_back({[](L l) { return l.railTodoTitle(); }, parts.todoList(parent),
                      [](L l) { return l.todayAddTodo(); }, opening(parts.addTodo), QStringLiteral("rail-add-todo")});
    panels.push_back({[](L l) { return l.railHabitTitle(); }, parts.habitOverview(parent),
                      [](L l) { return l.todayAddHabit(); }, opening(parts.addHabit), QStringLiteral("rail-add-habit")});
    panels.push_back({[](L l) { return l.railRecurringTitle(); }, parts.recurring(parent),
                      [](L l) { return l.railRecurringAdd(); }, opening(parts.addRecurring),
                      QStringLiteral("rail-add-recurring")});
    panels.push_back({[](L l) { return l.learningPlanModuleTitle(); }, parts.learningPlan(parent)});
    panels.push_back({[](L l) { return l.railLoopHintTitle(); }, parts.loopHint(parent)});
    panels.push_back({[](L l) { return l.railWeekGoalsTitle(); }, parts.weekGoals(parent)});
    return panels;
}

} // namespace zp
