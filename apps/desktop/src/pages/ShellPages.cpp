#include "apps/desktop/src/pages/ShellPages.h"

#include "apps/desktop/src/l10n/AppLocalizations.h"
#include "apps/desktop/src/pages/PlaceholderPage.h"

namespace zp {

namespace {

struct PageEntry {
    const char* id;
    QString (*title)(const AppLocalizations&);
};

// Every page still shows only its title; each entry gives way to its page as it is built.
const PageEntry kPages[] = {
    {"today", [](const AppLocalizations& l) { return l.navToday(); }},
    {"inbox", [](const AppLocalizations& l) { return l.navInbox(); }},
    {"habit_manager", [](const AppLocalizations& l) { return l.navHabitManager(); }},
    {"calendar", [](const AppLocalizations& l) { return l.navCalendar(); }},
    {"settings", [](const AppLocalizations& l) { return l.settingsTitle(); }},
    {"goals", [](const AppLocalizations& l) { return l.navGoals(); }},
    {"blueprint", [](const AppLocalizations& l) { return l.navBlueprint(); }},
    {"projects", [](const AppLocalizations& l) { return l.navProjects(); }},
    {"learning", [](const AppLocalizations& l) { return l.navLearning(); }},
    {"mood", [](const AppLocalizations& l) { return l.navMood(); }},
};

QWidget* emptyBody(QWidget* parent) { return new QWidget(parent); }

} // namespace

QWidget* makeShellPage(const QString& navId, ProviderContainer& container, QWidget* parent) {
    Q_UNUSED(container);
    const PageEntry* entry = &kPages[0];
    for (const PageEntry& e : kPages)
        if (navId == QLatin1String(e.id)) entry = &e;
    return new PlaceholderPage(QStringLiteral("page-") + QLatin1String(entry->id), entry->title, parent);
}

TodayRailParts todayRailParts(ProviderContainer& container, std::function<void(const QString&)> go) {
    Q_UNUSED(container);
    Q_UNUSED(go);
    // The panel contents and the quick dialogs come with the Today, todo, habit, recurring,
    // learning and goal screens.
    TodayRailParts parts;
    parts.todoList = parts.habitOverview = parts.recurring = parts.learningPlan = parts.loopHint = parts.weekGoals =
        emptyBody;
    parts.addTodo = parts.addHabit = parts.addRecurring = [](QWidget*) {};
    return parts;
}

std::vector<ShellRailPanel> learningRailPanels(ProviderContainer& container, QWidget* context) {
    Q_UNUSED(container);
    Q_UNUSED(context);
    return {};
}

QWidget* makeTodayPinnedHeader(ProviderContainer& container, QWidget* parent) {
    Q_UNUSED(container);
    Q_UNUSED(parent);
    return nullptr;
}

} // namespace zp
