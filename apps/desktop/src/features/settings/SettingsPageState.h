#pragma once

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/foundation/dialogs/Dialogs.h"
#include "core_domain/Enums.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

namespace zp {

class AppLocalizations;
class ProviderContainer;

// The outcome line under the tab content; kept as a kind so a language switch relabels it.
enum class SettingsStatus { none, operationFailed, shortcutCreated, preferencesReset };

QString settingsStatusText(SettingsStatus status, const AppLocalizations& l10n);

// The question before the preferences are written back to their defaults.
ConfirmRequest resetPreferencesRequest(const AppLocalizations& l10n);

// What the settings page shows apart from the stored preferences, and its actions. Lives as
// long as its view; an answer that arrives after the view is gone is dropped.
class SettingsPageState : public QObject {
    Q_OBJECT
public:
    // The nine tab ids in display order.
    static const QStringList& tabIds();
    static bool isTabId(const QString& id);

    // The view is the context of failures and dialogs and owns this state.
    SettingsPageState(ProviderContainer& container, const QString& initialTab, QWidget* view);

    const QString& tab() const { return tab_; }
    bool launchOnBoot() const { return launchOnBoot_; }
    bool bootStateLoaded() const { return bootLoaded_; }
    bool resetDialogOpen() const { return resetOpen_; }
    SettingsStatus status() const { return status_; }

    // False when the id is the current tab or no tab at all.
    bool selectTab(const QString& id);
    void loadBootState();
    void toggleBoot(bool value);
    void createShortcut();
    void setPriorityMode(PriorityDisplayMode mode);
    // Asks first; a second call while the question is open does nothing.
    void confirmReset();

Q_SIGNALS:
    void changed();

private:
    void setStatus(SettingsStatus status);

    ProviderContainer& container_;
    QPointer<QWidget> view_;
    GuardedAction writing_{QStringLiteral("settings.write")};
    QString tab_ = QStringLiteral("appearance");
    bool launchOnBoot_ = false;
    bool bootLoaded_ = false;
    bool resetOpen_ = false;
    SettingsStatus status_ = SettingsStatus::none;
};

} // namespace zp
