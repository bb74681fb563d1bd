/*
 * Holds which tab is open, the status line and what is known of the boot entry, and carries out
 * the page's actions on the system, the priority mode and the reset. Changes to what it holds end
 * in changed, on which the page draws itself again. Boot entry and shortcut calls finish later, so
 * their answers first test whether this object still exists. A failed boot or shortcut write
 * leaves a failure message, and the boot value stays as it was.
 */
#include "apps/desktop/src/features/settings/SettingsPageState.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/L10nScope.h"
#include "apps/desktop/src/state/PreferencesStore.h"
#include "apps/desktop/src/state/AppProviders.h"
#include "apps/desktop/src/state/ServiceProviders.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "core_data/repositories/SettingsRepository.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QWidget>

namespace zp {

QString settingsStatusText(SettingsStatus status, const AppLocalizations& l10n) {
    switch (status) {
    case SettingsStatus::none: return {};
    case SettingsStatus::operationFailed: return l10n.settingsOperationFailed();
    case SettingsStatus::shortcutCreated: return l10n.settingsShortcutCreated();
    case SettingsStatus::preferencesReset: return l10n.settingsResetDone();
    }
    return {};
}

ConfirmRequest resetPreferencesRequest(const AppLocalizations& l10n) {
    return {l10n.settingsResetMessage(),
            l10n.resetPreferences(),
            l10n.controlsOk(),
            l10n.controlsCancel(),
            QStringLiteral("settings-reset-confirm"),
            QStringLiteral("settings-reset-cancel")};
}

const QStringList& SettingsPageState::tabIds() {
    static const QStringList ids{"appearance", "system",    "plan", "other", "festival",
                                 "contacts",   "snapshots", "sync", "about"};
    return ids;
}

bool SettingsPageState::isTabId(const QString& id) { return tabIds().contains(id); }

SettingsPageState::SettingsPageState(ProviderContainer& container, const QString& initialTab, QWidget* view)
    : QObject(view), container_(container), view_(view) {
    if (isTabId(initialTab)) tab_ = initialTab;
}

bool SettingsPageState::selectTab(const QString& id) {
    // An unknown id and the current tab are both refused, so changed is sent only for a real
    // switch and the page isn't drawn again for nothing.
    if (id == tab_ || !isTabId(id)) return false;
    tab_ = id;
    Q_EMIT changed();
    return true;
}

void SettingsPageState::setStatus(SettingsStatus status) {
    status_ = status;
    Q_EMIT changed();
}

// The continuations are tied to the application, which outlives every answer (a context that
// dies first trips Qt's assertion); an answer arriving after the page is gone is dropped.
void SettingsPageState::loadBootState() {
    auto integration = container_.read(systemIntegrationProvider);
    integration->readLaunchOnBoot().then(qApp, [this, self = QPointer(this)](std::optional<QString> entry) {
        if (!self) return;
        bootLoaded_ = true;
        // A missing entry and an empty one both count as off.
        launchOnBoot_ = entry && !entry->isEmpty();
        Q_EMIT changed();
    });
}

void SettingsPageState::toggleBoot(bool value) {
    auto integration = container_.read(systemIntegrationProvider);
    integration->setLaunchOnBoot(value).then(qApp, [this, self = QPointer(this), value](bool ok) {
        if (!self) return;
        if (!ok) {
            setStatus(SettingsStatus::operationFailed);
            return;
        }
        // The entry changed whether or not the preference row can be written.
        launchOnBoot_ = value;
        // Set directly, not through setStatus(), so that one changed after both steps covers the
        // new value and the cleared message.
        status_ = SettingsStatus::none;
        writing_.run(view_, [&] { container_.read(preferencesStoreProvider)->setLaunchOnBoot(value); });
        Q_EMIT changed();
    });
}

void SettingsPageState::createShortcut() {
    auto integration = container_.read(systemIntegrationProvider);
    integration->createDesktopShortcut().then(qApp, [this, self = QPointer(this)](bool ok) {
        if (!self) return;
        setStatus(ok ? SettingsStatus::shortcutCreated : SettingsStatus::operationFailed);
    });
}

// The provider is invalidated whether or not the write succeeded, so the chips go by the mode read
// back, not by what was tapped.
void SettingsPageState::setPriorityMode(PriorityDisplayMode mode) {
    writing_.run(view_, [&] { container_.read(settingsRepositoryProvider)->setPriorityDisplayMode(mode); });
    // Every screen that shows priorities reads the mode again.
    container_.invalidate(priorityDisplayModeProvider);
}

void SettingsPageState::confirmReset() {
    // A second request while the dialog is open is dropped.
    if (resetOpen_ || !view_) return;
    resetOpen_ = true;
    Q_EMIT changed();
    QPointer<SettingsPageState> self(this);
    const bool yes = container_.read(dialogsProvider)->confirm(view_, resetPreferencesRequest(l10nOf(view_)));
    // The page, and this object with it, can be deleted while the dialog is open; no member may be
    // touched before this test.
    if (!self) return;
    resetOpen_ = false;
    if (!yes || !view_) {
        Q_EMIT changed();
        return;
    }
    // After a failed write status_ keeps its earlier value, but changed is still sent, as
    // resetOpen_ has changed.
    if (writing_.run(view_, [&] { container_.read(preferencesStoreProvider)->resetToDefaults(); }))
        status_ = SettingsStatus::preferencesReset;
    Q_EMIT changed();
}

} // namespace zp
