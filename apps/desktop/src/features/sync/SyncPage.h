/*
 * Declares the widget behind the sync screen. The page owns one SyncPageState, which keeps the
 * data, runs the actions and emits changed() when something is to be shown anew; the page itself
 * keeps pointers to the controls that show it. Work is split into one build method per card, with
 * separate steps for wiring, rendering and restyling.
 */
#pragma once

#include "apps/desktop/src/features/sync/SyncPageState.h"
#include "apps/desktop/src/foundation/controls/ShellStyle.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace zp {

class ChipRow;
class OutlineButton;
class ProviderContainer;
class SectionCard;
class ShellLabel;
class SyncConflictList;
class SyncWebDavSection;

// The sync screen: this device, the overview, the channel's cards, the paired devices and
// the conflicts. Loads once after its first frame; nothing on it starts by itself.
class SyncPage : public QWidget {
    Q_OBJECT
public:
    // When network.lanAddresses is set, the QR step uses it in place of the addresses listed from
    // this machine.
    SyncPage(ProviderContainer& container, SyncPageNetwork network = {}, QWidget* parent = nullptr);
    ~SyncPage() override;

    // The reference is valid only as long as the page lives.
    SyncPageState& state() { return *state_; }
    // Where the WebDAV channel's cards go, between "Paired devices" and "Local server".
    QVBoxLayout* webDavSlot() const { return webDavSlot_; }
    SyncWebDavSection& webDav() { return *webDav_; }

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    void buildOverview(QVBoxLayout* column);
    void buildChannelSwitch(QVBoxLayout* body);
    void buildDeviceCard(QVBoxLayout* body);
    void buildPasswordCard(QVBoxLayout* body);
    void buildDiscoverCard(QVBoxLayout* body);
    void buildPeersCard(QVBoxLayout* body);
    void buildWebDavCards(ProviderContainer& container, QVBoxLayout* body);
    void buildServerCard(QVBoxLayout* body);
    void buildConflictsCard(QVBoxLayout* body);
    void wireControls();
    void render();
    void restyleFields();
    void renderPeers();
    void renderDiscovered();
    SectionCard* card(QWidget* body);
    ShellLabel* text(const QString& key, TokenRole colour, double size, QWidget* parent, int weight = 400);

    // Its destructor stops the server and discovery, so deleting the page ends serving. As a
    // member it goes before QWidget deletes the child controls, so a control's own teardown must
    // not reach back into it.
    std::unique_ptr<SyncPageState> state_;

    // The control pointers from here on have no initialiser and are indeterminate until assigned,
    // so an event handler that can run during construction must not read them.
    ShellLabel* title_;
    ShellLabel* subtitle_;
    QWidget* loadingBox_;
    QProgressBar* loadingBar_;
    ShellLabel* loadingText_;
    // Keeps a caption beside its value, so one pass over the list can update both.
    struct OverviewItem {
        ShellLabel* label;
        ShellLabel* value;
    };
    std::vector<OverviewItem> overview_;
    ChipRow* channelSwitch_;
    ShellLabel* loadError_;
    QWidget* content_;

    SectionCard* deviceCard_;
    ShellLabel* deviceIdLine_;
    ShellLabel* machineCodeLine_;
    ShellLabel* nameCaption_;
    QLineEdit* nameField_;
    OutlineButton* saveName_;
    ShellLabel* savedNotice_;

    SectionCard* passwordCard_;
    ShellLabel* passwordCaption_;
    QLineEdit* passwordField_;
    ShellLabel* passwordHint_;
    ShellLabel* passwordNote_;
    OutlineButton* setPassword_;
    ShellLabel* passwordNotice_;

    SectionCard* discoverCard_;
    OutlineButton* scan_;
    OutlineButton* openPair_;
    ShellLabel* scanNotice_;
    ShellLabel* pairNotice_;
    QWidget* discoveredBox_;
    QVBoxLayout* discoveredColumn_;

    SectionCard* peersCard_;
    QWidget* peersBox_;
    QVBoxLayout* peersColumn_;

    QWidget* webDavArea_;
    QVBoxLayout* webDavSlot_;
    SyncWebDavSection* webDav_;

    SectionCard* serverCard_;
    ShellLabel* serverState_;
    ShellLabel* serverPortLine_;
    ShellLabel* portCaption_;
    QLineEdit* portField_;
    OutlineButton* serverToggle_;
    ShellLabel* serverNotice_;
    QWidget* qrHostRow_;
    ShellLabel* qrHostCaption_;
    QComboBox* qrHost_;
    OutlineButton* showQr_;
    ShellLabel* discoveryNotice_;

    SectionCard* conflictsCard_;
    SyncConflictList* conflictList_;
};

} // namespace zp
