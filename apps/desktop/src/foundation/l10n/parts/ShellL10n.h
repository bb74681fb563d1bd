/*
 * Declares the texts of the window frame: navigation, shortcut hints, title bar, tray, side rail
 * and sync. A name list generates the matching members of an interface and two language classes,
 * as one text per name and language. The program's name takes another route: appTitle is declared
 * by hand in all three classes. Callers use both kinds alike, through the interface.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// The macro stays defined after this header, so an including file can expand the list again with
// its own X, for example to visit each text by name.
#define ZP_SHELL_L10N_TEXTS(X)      \
    X(syncTitle)                    \
    X(syncConflictEmpty)            \
    X(syncConflictTable)            \
    X(syncConflictField)            \
    X(syncConflictLocal)            \
    X(syncConflictRemote)           \
    X(syncWebDavHelpTitle)          \
    X(syncWebDavHelpIntro)          \
    X(syncWebDavHelpUser)           \
    X(syncWebDavHelpPassword)       \
    X(syncWebDavHelpEndpoint)       \
    X(syncWebDavHelpJianguoyun)     \
    X(syncWebDavHelpLink)           \
    X(syncWebDavHelpImageCaption)   \
    X(shellBrandTitle)              \
    X(navToday)                     \
    X(navInbox)                     \
    X(navHabitManager)              \
    X(navBlueprint)                 \
    X(navGoals)                     \
    X(navProjects)                  \
    X(navLearning)                  \
    X(navCalendar)                  \
    X(navMood)                      \
    X(navSettings)                  \
    X(shellShortcutsTitle)          \
    X(hintAddEntry)                 \
    X(hintCheckHabit)               \
    X(hintSwitchDate)               \
    X(hintToggleCheck)              \
    X(hintExpandBackfill)           \
    X(hintClosePopup)               \
    X(hintSwitchTab)                \
    X(hintGoBlueprint)              \
    X(hintGoGoals)                  \
    X(hintGoProjects)               \
    X(topBarMinimize)               \
    X(topBarMaximize)               \
    X(topBarRestore)                \
    X(topBarClose)                  \
    X(trayShowWindow)               \
    X(trayHideToTray)               \
    X(trayQuit)                     \
    X(railTodoTitle)                \
    X(railHabitTitle)               \
    X(railRecurringTitle)           \
    X(railRecurringAdd)             \
    X(railLoopHintTitle)            \
    X(railWeekGoalsTitle)

// Because appTitle is pure virtual, a further language class stays abstract until it overrides
// that as well as the listed texts.
class ShellL10n {
public:
    virtual ~ShellL10n() = default;
    ZP_SHELL_L10N_TEXTS(ZP_L10N_DECLARE)
    // The program's name in the window title, taskbar and tray tooltip. A name, not a
    // translation, so it stays out of the list that is checked for two written languages.
    virtual QString appTitle() const = 0;
};

// appTitle is repeated here since expanding the list does not produce it.
class ShellZhL10n : public virtual ShellL10n {
public:
    ZP_SHELL_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString appTitle() const override;
};

class ShellEnL10n : public virtual ShellL10n {
public:
    ZP_SHELL_L10N_TEXTS(ZP_L10N_OVERRIDE)
    QString appTitle() const override;
};

} // namespace zp
