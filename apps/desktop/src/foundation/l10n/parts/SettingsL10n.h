/*
 * Declares the settings texts as one name list, expanded into an interface and into a Chinese and
 * an English class. Page code can ask the interface for a text by method name, and the object
 * behind it decides the language. Since the three classes share the list, a name added or removed
 * changes all of them together.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// Each line but the last ends in a backslash, so a name appended at the end needs one added to the
// line before it. A // comment inside the list would swallow the names after it, because lines are
// joined before comments are removed.
#define ZP_SETTINGS_L10N_TEXTS(X) \
    X(settingsTitle)              \
    X(settingsSubtitle)           \
    X(settingsFootnote)           \
    X(settingsTabFestival)        \
    X(settingsTabContacts)        \
    X(sectionAppearance)          \
    X(sectionLanguage)            \
    X(sectionPlanWindow)          \
    X(sectionSystem)              \
    X(sectionSnapshots)           \
    X(sectionOther)               \
    X(themeLight)                 \
    X(themeDark)                  \
    X(themeSystem)                \
    X(settingsAccentLabel)        \
    X(settingsAccentInk)          \
    X(settingsAccentGreen)        \
    X(settingsAccentBlue)         \
    X(density)                    \
    X(densityCompact)             \
    X(densityComfortable)         \
    X(densityRoomy)               \
    X(languageChinese)            \
    X(languageEnglish)            \
    X(planStart)                  \
    X(planEnd)                    \
    X(planWindowHint)             \
    X(priorityDisplayMode)        \
    X(priorityQuadrant)           \
    X(priorityAbc)                \
    X(launchOnBoot)               \
    X(launchOnBootHint)           \
    X(desktopShortcut)            \
    X(desktopShortcutHint)        \
    X(snapshotBackupNow)          \
    X(snapshotBackupHint)         \
    X(snapshotListLabel)          \
    X(snapshotListHint)           \
    X(snapshotRefresh)            \
    X(snapshotVerify)             \
    X(snapshotRestore)            \
    X(snapshotOpenDir)            \
    X(resetPreferences)           \
    X(resetPreferencesHint)       \
    X(webDavEndpointHasPassword)

// Takes no part in choosing a language and holds no state of its own.
class SettingsL10n {
public:
    virtual ~SettingsL10n() = default;
    ZP_SETTINGS_L10N_TEXTS(ZP_L10N_DECLARE)
};

// As the base is virtual, a static_cast from SettingsL10n down to this class does not compile.
class SettingsZhL10n : public virtual SettingsL10n {
public:
    ZP_SETTINGS_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class SettingsEnL10n : public virtual SettingsL10n {
public:
    ZP_SETTINGS_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
