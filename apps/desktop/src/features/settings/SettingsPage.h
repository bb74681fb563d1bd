#pragma once

#include "core_data/preferences/AppPreferences.h"
#include "core_domain/Enums.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QVBoxLayout;

namespace zp {

class AppLocalizations;
class ChipButton;
class CompactSwitch;
class HourDropdown;
class ProviderContainer;
class SettingsPageState;
class ShellLabel;

// The body of the snapshots, sync and about tabs: one place, so the real screens are mounted
// by changing one line each.
QWidget* settingsTabContent(const QString& id, ProviderContainer& container, QWidget* parent);

// The tab a nav id of the shell opens the settings page on ("sync", "/about"), or none.
QString settingsTabForRoute(const QString& navId);

// The page behind the rail's settings entry: a row of nine tabs over one group of settings
// or an embedded page. Preferences are written at once; only reset asks first.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    // An initial tab that is not one of the nine opens "appearance".
    SettingsPage(ProviderContainer& container, const QString& initialTab, QWidget* parent = nullptr);
    ~SettingsPage() override;

    SettingsPageState& state() { return *state_; }
    // The shell opened the page again under a nav id; a route's tab is selected.
    void openRoute(const QString& navId);
    // The content of a tab while it exists; the sync tab's only while it is shown.
    QWidget* tabContent(const QString& id) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    using Labeler = std::function<void(const AppLocalizations&)>;

    void render();
    void relabel();
    void showControls();
    QWidget* buildTab(const QString& id);
    QWidget* appearanceTab(QWidget* parent);
    QWidget* systemTab(QWidget* parent);
    QWidget* planTab(QWidget* parent);
    QWidget* otherTab(QWidget* parent);
    // A chip showing a stored choice; the label comes from the table (or is fixed).
    ChipButton* choiceChip(const QString& key, std::function<QString(const AppLocalizations&)> text,
                           std::function<bool(const AppPreferences&, PriorityDisplayMode)> selected,
                           std::function<void()> tap, QWidget* parent);
    void label(QObject* guard, Labeler labeler);

    ProviderContainer& container_;
    SettingsPageState* state_;
    ShellLabel* title_;
    ShellLabel* subtitle_;
    std::map<QString, ChipButton*> tabChips_;
    QVBoxLayout* contentColumn_;
    std::map<QString, QPointer<QWidget>> tabs_;
    ShellLabel* status_;
    ShellLabel* footnote_;
    std::vector<std::pair<QPointer<QObject>, Labeler>> labelers_;

    // Chips that show a stored value, each with the test of its selection; none until their
    // tab is built.
    struct ValueChip {
        QPointer<ChipButton> chip;
        std::function<bool(const AppPreferences&, PriorityDisplayMode)> selected;
    };
    std::vector<ValueChip> valueChips_;
    QPointer<CompactSwitch> bootSwitch_;
    QPointer<HourDropdown> planStart_;
    QPointer<HourDropdown> planEnd_;
};

} // namespace zp
