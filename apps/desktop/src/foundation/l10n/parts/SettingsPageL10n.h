/*
 * Declares the settings page's messages through one list shared by an interface and its two
 * language classes.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// The settings page's outcome lines and its reset question.
#define ZP_SETTINGS_PAGE_L10N_TEXTS(X) \
    X(settingsOperationFailed)         \
    X(settingsShortcutCreated)         \
    X(settingsResetDone)               \
    X(settingsResetMessage)

// These names start with "settings" too, so keep them distinct from SettingsL10n's: a class
// inheriting both would find a shared name ambiguous.
class SettingsPageL10n {
public:
    virtual ~SettingsPageL10n() = default;
    ZP_SETTINGS_PAGE_L10N_TEXTS(ZP_L10N_DECLARE)
};

class SettingsPageZhL10n : public virtual SettingsPageL10n {
public:
    ZP_SETTINGS_PAGE_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class SettingsPageEnL10n : public virtual SettingsPageL10n {
public:
    ZP_SETTINGS_PAGE_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
