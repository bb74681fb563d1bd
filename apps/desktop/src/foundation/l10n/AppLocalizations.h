#pragma once

#include "apps/desktop/src/foundation/l10n/parts/AboutL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/AboutPageL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/CalendarL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/CalendarViewsL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/CommonL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/ControlsL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/DayGridL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/DialogL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/DomainL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/GoalsL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/HabitL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/LearningL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/LearningStudyL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/LearningPageL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/MobileL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/ProjectsL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/ProjectPageL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/ReviewL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/SettingsL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/SettingsPageL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/SlotDialogsL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/SnapshotsL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/SyncPageL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/SyncWebDavL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/ShellL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/TimelineL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/TodayL10n.h"
#include "apps/desktop/src/foundation/l10n/parts/TodoPoolL10n.h"
#include "core_data/preferences/AppPreferences.h"

namespace zp {

// Every plain text of the table, area by area.
#define ZP_APP_L10N_TEXTS(X)   \
    ZP_SETTINGS_L10N_TEXTS(X)  \
    ZP_SETTINGS_PAGE_L10N_TEXTS(X) \
    ZP_ABOUT_L10N_TEXTS(X)     \
    ZP_COMMON_L10N_TEXTS(X)    \
    ZP_DOMAIN_L10N_TEXTS(X)    \
    ZP_TODAY_L10N_TEXTS(X)     \
    ZP_CALENDAR_L10N_TEXTS(X)  \
    ZP_CALENDAR_VIEWS_L10N_TEXTS(X) \
    ZP_TIMELINE_L10N_TEXTS(X)  \
    ZP_HABIT_L10N_TEXTS(X)     \
    ZP_DIALOG_L10N_TEXTS(X)    \
    ZP_PROJECTS_L10N_TEXTS(X)  \
    ZP_PROJECT_PAGE_L10N_TEXTS(X) \
    ZP_GOALS_L10N_TEXTS(X)     \
    ZP_LEARNING_L10N_TEXTS(X)  \
    ZP_LEARNING_STUDY_L10N_TEXTS(X) \
    ZP_LEARNING_PAGE_L10N_TEXTS(X) \
    ZP_SHELL_L10N_TEXTS(X)     \
    ZP_CONTROLS_L10N_TEXTS(X)      \
    ZP_SLOT_DIALOGS_L10N_TEXTS(X)  \
    ZP_REVIEW_L10N_TEXTS(X)        \
    ZP_TODO_POOL_L10N_TEXTS(X)     \
    ZP_DAY_GRID_L10N_TEXTS(X)      \
    ZP_SNAPSHOTS_L10N_TEXTS(X)     \
    ZP_SYNC_PAGE_L10N_TEXTS(X)     \
    ZP_ABOUT_PAGE_L10N_TEXTS(X)    \
    ZP_SYNC_WEBDAV_L10N_TEXTS(X)   \
    ZP_MOBILE_ALL_L10N_TEXTS(X)

// The string table. Exactly two exist, one per language, each once for the whole process;
// a table is English if and only if it is the English object.
class AppLocalizations : public virtual SettingsL10n,
                         public virtual SettingsPageL10n,
                         public virtual AboutL10n,
                         public virtual CommonL10n,
                         public virtual DomainL10n,
                         public virtual TodayL10n,
                         public virtual CalendarL10n,
                         public virtual CalendarViewsL10n,
                         public virtual TimelineL10n,
                         public virtual HabitL10n,
                         public virtual DialogL10n,
                         public virtual ProjectsL10n,
                         public virtual ProjectPageL10n,
                         public virtual GoalsL10n,
                         public virtual LearningL10n,
                         public virtual LearningStudyL10n,
                         public virtual LearningPageL10n,
                         public virtual ShellL10n,
                         public virtual ControlsL10n,
                         public virtual SlotDialogsL10n,
                         public virtual ReviewL10n,
                         public virtual TodoPoolL10n,
                         public virtual DayGridL10n,
                         public virtual SnapshotsL10n,
                         public virtual SyncPageL10n,
                         public virtual AboutPageL10n,
                         public virtual SyncWebDavL10n,
                         public virtual MobileSyncStrings,
                         public virtual MobileContactsStrings,
                         public virtual MobileUpdateStrings {
public:
    static const AppLocalizations& zh();
    static const AppLocalizations& en();
    // English for en, else Chinese.
    static const AppLocalizations& forLanguage(AppLanguage language);

    AppLocalizations(const AppLocalizations&) = delete;
    AppLocalizations& operator=(const AppLocalizations&) = delete;

    bool isEnglish() const { return this == &en(); }
    AppLanguage language() const { return isEnglish() ? AppLanguage::en : AppLanguage::zh; }
    // Picks the English text only on the English table.
    QString pick(const QString& chinese, const QString& english) const { return isEnglish() ? english : chinese; }

    // A festival key's display name; a key it does not know comes back unchanged.
    QString festivalLabel(const QString& key) const;
    // "birthday" is a birthday; every other type reads as an anniversary.
    QString contactEventTypeLabel(const QString& type) const;
    // "" is uncategorised; a code outside the six domains comes back unchanged.
    QString projectDomainLabel(const QString& code) const;

protected:
    AppLocalizations() = default;
};

// The short name of an ISO weekday (1 = Monday ... 7 = Sunday); throws InvalidArgumentError
// for any other number.
QString weekdayNameOf(const AppLocalizations& l10n, int isoWeekday);

// The table of the preferences' language.
const AppLocalizations& l10nFor(const AppPreferences& preferences);

} // namespace zp
