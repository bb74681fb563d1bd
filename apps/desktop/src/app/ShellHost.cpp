/*
 * Stacks the top bar over the ledger shell and swaps the page shown there when the navigation id
 * changes. A selection in the shell arrives at onNavSelected, while a shortcut or one of Today's
 * panels calls go, which also takes the focus back. Both pass through switchTo to rebuild, which
 * hands the shell a complete new config. The page, its header and Today's panels are kept as
 * members, so a language change can re-read the texts around them without creating them again.
 */
#include "apps/desktop/src/app/ShellHost.h"

#include "apps/desktop/src/l10n/L10nScope.h"
#include "apps/desktop/src/pages/ShellPages.h"
#include "apps/desktop/src/widgets/shell/AppTopBar.h"
#include "apps/desktop/src/widgets/shell/LedgerShell.h"

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace zp {

// One of Today's panels, its texts read from the current table each time it is shown.
struct TodayPanel {
    // A function instead of a string, so that the title can be looked up again in another table
    // after a language change.
    QString (*title)(const AppLocalizations&);
    // Does not own the widget, and turns null by itself once the widget is destroyed.
    QPointer<QWidget> body;
    QString (*actionLabel)(const AppLocalizations&) = nullptr;
    std::function<void()> action;
    QString actionKey;

    ShellRailPanel in(const AppLocalizations& l) const {
        ShellRailPanel panel{title(l), body, std::nullopt};
        // A panel without an action also leaves actionLabel null, so the label may only be called
        // behind this test.
        if (action) panel.action = RailAddAction{actionLabel(l), action, actionKey};
        return panel;
    }
};

namespace {

// Ctrl with a digit of the main row; the order is not the rail's.
const std::pair<Qt::Key, const char*> kShortcuts[] = {
    {Qt::Key_1, "today"},    {Qt::Key_2, "inbox"},    {Qt::Key_3, "blueprint"},
    {Qt::Key_4, "goals"},    {Qt::Key_5, "projects"}, {Qt::Key_6, "learning"},
    {Qt::Key_7, "calendar"}, {Qt::Key_8, "habit_manager"}, {Qt::Key_9, "mood"},
};

std::vector<TodayPanel> todayPanelsOf(QWidget* parent, ProviderContainer& container,
                                           std::function<void(const QString&)> go) {
    const TodayRailParts parts = todayRailParts(container, std::move(go));
    QPointer<QWidget> context(parent);
    // Ties an add action to the context widget: once that widget is destroyed, a click does
    // nothing. The wrapper itself is never empty, so a panel built with it gets its add button
    // even if open holds no function.
    auto opening = [context](const std::function<void(QWidget*)>& open) {
        return std::function<void()>([context, open] {
            if (context && open) open(context);
        });
    };
    using L = const AppLocalizations&;
    std::vector<TodayPanel> panels;
    panels.push_back({[](L l) { return l.railTodoTitle(); }, parts.todoList(parent),
                     [](L l) { return l.todayAddTodo(); }, opening(parts.addTodo), QStringLiteral("rail-add-todo")});
    panels.push_back({[](L l) { return l.railHabitTitle(); }, parts.habitOverview(parent),
                     [](L l) { return l.todayAddHabit(); }, opening(parts.addHabit), QStringLiteral("rail-add-habit")});
    panels.push_back({[](L l) { return l.railRecurringTitle(); }, parts.recurring(parent),
                     [](L l) { return l.railRecurringAdd(); }, opening(parts.addRecurring),
                     QStringLiteral("rail-add-recurring")});
    // This panel and the two after it pass no action, so they show no add button.
    panels.push_back({[](L l) { return l.learningPlanModuleTitle(); }, parts.learningPlan(parent)});
    panels.push_back({[](L l) { return l.railLoopHintTitle(); }, parts.loopHint(parent)});
    panels.push_back({[](L l) { return l.railWeekGoalsTitle(); }, parts.weekGoals(parent)});
    return panels;
}

} // namespace

// The titles come out as finished strings in the language of the moment, so they do not follow a
// later change. Each call also creates a new set of body widgets under context.
std::vector<ShellRailPanel> todayRailPanels(QWidget* context, ProviderContainer& container,
                                            std::function<void(const QString&)> go) {
    const AppLocalizations& l = l10nOf(context);
    std::vector<ShellRailPanel> panels;
    for (const TodayPanel& panel : todayPanelsOf(context, container, std::move(go))) panels.push_back(panel.in(l));
    return panels;
}

ShellHost::ShellHost(ProviderContainer& container, WindowControls& controls, const QString& nav, QWidget* parent)
    : QWidget(parent), container_(container), nav_(nav) {
    setObjectName(QStringLiteral("shell-host"));
    // Holds the focus for the shortcuts, but is never a stop of Tab.
    setFocusPolicy(Qt::ClickFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    topBar_ = new AppTopBar(controls, this);
    column->addWidget(topBar_);
    ledger_ = new LedgerShell(this);
    column->addWidget(ledger_, 1);

    for (const auto& [key, id] : kShortcuts) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        // The keys work only while the focus is on the host or a widget inside it, which is why
        // showEvent and go put it there.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Holding Ctrl+2 fires repeatedly, but after the first time nav_ is already "inbox" and go
        // returns at once.
        shortcut->setAutoRepeat(true);
        connect(shortcut, &QShortcut::activated, this, [this, target = QString::fromLatin1(id)] { go(target); });
    }
    // Has to come after ledger_ is set, because the page and panels are created as its children
    // and the config is given to it.
    rebuild(true);
}

ShellHost::~ShellHost() = default;

void ShellHost::onNavSelected(const QString& navId) {
    if (navId == nav_) return;
    switchTo(navId);
}

void ShellHost::go(const QString& navId) {
    if (navId == nav_) return;
    switchTo(navId);
    // Runs from the event loop, once the switch is finished and the caller has returned. If the
    // host is hidden by then, the focus stays where it is.
    QTimer::singleShot(0, this, [self = QPointer<ShellHost>(this)] {
        if (self && self->isVisible()) self->setFocus(Qt::ShortcutFocusReason);
    });
}

// nav_ must be set before rebuild, which reads it to choose the page, the header and the rail.
void ShellHost::switchTo(const QString& navId) {
    nav_ = navId;
    rebuild(true);
}

void ShellHost::rebuild(bool newPage) {
    const AppLocalizations& l10n = l10nOf(this);
    const bool today = nav_ == QLatin1String("today");
    // Going from "today" to "goals" makes the new page, sets header_ to null and empties
    // todayPanels_, so the loop further down adds no rail panels. Clearing the list drops only the
    // records, as they do not own their widgets.
    if (newPage) {
        page_ = makeShellPage(nav_, container_, ledger_);
        header_ = today ? makeTodayPinnedHeader(container_, ledger_) : nullptr;
        todayPanels_.clear();
        if (today)
            todayPanels_ = todayPanelsOf(ledger_, container_, [self = QPointer<ShellHost>(this)](const QString& id) {
                if (self) self->go(id);
            });
    }

    LedgerShellConfig config;
    config.content = page_;
    config.nav = nav_;
    config.onNavSelected = [self = QPointer<ShellHost>(this)](const QString& id) {
        if (self) self->onNavSelected(id);
    };
    config.pinnedHeader = header_;
    if (nav_ == QLatin1String("learning")) {
        // Unlike Today's bodies, these widgets are made anew on every rebuild, a language change
        // included.
        config.railPanels = learningRailPanels(container_, ledger_);
        // The learning page has no shortcuts panel.
        config.keyHints = std::vector<ShellKeyHint>{};
    } else {
        for (const TodayPanel& panel : todayPanels_) config.railPanels.push_back(panel.in(l10n));
    }
    ledger_->setConfig(std::move(config));
}

void ShellHost::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show takes the focus; showing the host again later leaves it alone.
    if (focusedOnce_) return;
    focusedOnce_ = true;
    setFocus(Qt::OtherFocusReason);
}

void ShellHost::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) rebuild(false);
    QWidget::changeEvent(event);
}

} // namespace zp
