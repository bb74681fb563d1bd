#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "apps/desktop/src/features/sync/SyncRunStatus.h"
#include "core_data/repositories/WebDavConfigStore.h"
#include "core_sync/LanDiscovery.h"
#include "core_sync/PeerStore.h"
#include "embedding/BinaryMessenger.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace zp {

class MobileSyncStrings;

// What a test points elsewhere; the phone itself takes every default.
struct MobileSyncOptions {
    // None: the responder on the real port and network, scans through the shared scanner. Set:
    // the responder binds there and scans probe its target and port.
    std::optional<DiscoveryNetwork> discovery;
    // None: the phone host's messenger.
    std::optional<embedding::BinaryMessenger*> messenger;
};

// Where the shell's sync tab finds and answers devices; none: the real port and network. Tests
// of the shell point it at loopback.
extern const StateProvider<std::optional<DiscoveryNetwork>> mobileSyncDiscoveryProvider;

// Letters and digits only, upper case.
QString normalizeMobileMachineCode(const QString& text);
// Sixteen characters of the machine codes' base32 alphabet once normalized.
bool isValidMobileMachineCode(const QString& text);
// "HH:mm" of the local time.
QString mobileSyncClock(const QDateTime& at);

enum class MobilePairFailure { noDevice, discoveryOnly, format, machineCode, password, version, offline, other };

// The sync tab's state and actions. Every result that arrives after the state is gone is dropped;
// going away stops the responder and the deep-link listening.
class MobileSyncTabState : public QObject {
    Q_OBJECT
public:
    using Text = QString (MobileSyncStrings::*)() const;

    MobileSyncTabState(ProviderContainer& container, MobileSyncOptions options, QObject* parent);
    ~MobileSyncTabState() override;

    // The queued steps of the start: peers, the responder, the link the app was opened with.
    void start();
    void loadPeers();
    void scanLan();
    void selectDevice(const DiscoveredDevice& device);
    void selectPeer(const std::string& peerId);
    void pair();
    void syncNow();
    // The dialog context is the tab; links of the channel and the initial one come here.
    void handleDeepLinkUri(const std::string& link);
    void pairWebDav();

    // The six text fields, as typed.
    QString machineCodeField, passwordField, webDavEndpointField, webDavUserField, webDavPasswordField,
        webDavPairPasswordField;

    const std::vector<SyncPeerRow>& peers() const { return peers_; }
    std::optional<SyncPeerRow> selectedPeer() const;
    const std::vector<DiscoveredDevice>& devices() const { return devices_; }
    const std::optional<DiscoveredDevice>& selectedDevice() const { return selectedDevice_; }
    bool scanning() const { return scanning_; }
    bool scanned() const { return scanned_; }
    bool scanFailed() const { return scanFailed_; }
    std::optional<DiscoveryFailureKind> scanFailureKind() const { return scanFailureKind_; }
    bool pairing() const { return pairing_; }
    std::optional<MobilePairFailure> pairFailure() const { return pairFailure_; }
    // The runs are the ones the desktop's sync page shows too: a run started on either screen is
    // under way and ends on both.
    bool syncing() const { return runs_.running(); }
    // The last run that ended failed, and none runs now.
    bool syncFailed() const { return !runs_.running() && runs_.lastRun && runs_.lastRun->failed(); }
    // The end of the last run that succeeded, local time.
    std::optional<QDateTime> lastSyncAt() const;
    std::int64_t lastApplied() const { return runs_.lastSuccess ? runs_.lastSuccess->result->applied : 0; }
    bool responderRunning() const { return responder_ && responder_->isRunning(); }
    bool discoveryUnavailable() const { return discoveryUnavailable_; }
    std::optional<Text> qrNotice() const { return qrNotice_; }
    bool webDavPairing() const { return webDavPairing_; }
    std::optional<Text> webDavNotice() const { return webDavNotice_; }
    // The widget dialogs open over.
    void setDialogContext(QWidget* context) { dialogContext_ = context; }

Q_SIGNALS:
    void changed();
    // The two password fields were emptied by a WebDAV pairing.
    void passwordsCleared();

private:
    void startDiscovery();
    void stopDiscovery();
    void consumeInitialDeepLink();
    void finishScanFailure(std::exception_ptr error);
    void followRuns();
    void fillStoredWebDav();
    std::string ownDeviceId();
    static std::vector<DiscoveredDevice> withoutSelf(std::vector<DiscoveredDevice> devices, const std::string& own);

    ProviderContainer& container_;
    MobileSyncOptions options_;
    embedding::BinaryMessenger* messenger_;
    QPointer<QWidget> dialogContext_;
    std::optional<std::string> initialLink_;

    std::vector<SyncPeerRow> peers_;
    std::optional<std::string> selectedPeerId_;
    std::vector<DiscoveredDevice> devices_;
    std::optional<DiscoveredDevice> selectedDevice_;
    bool scanning_ = false, scanned_ = false, scanFailed_ = false;
    std::optional<DiscoveryFailureKind> scanFailureKind_;
    bool pairing_ = false;
    std::optional<MobilePairFailure> pairFailure_;
    SyncRunStatus runs_;
    // The stored WebDAV settings last put into the fields.
    std::optional<WebDavConfigData> webDavShown_;
    std::unique_ptr<LanDiscoveryResponder> responder_;
    bool discoveryUnavailable_ = false;
    std::optional<Text> qrNotice_;
    bool webDavPairing_ = false;
    std::optional<Text> webDavNotice_;
};

// The phone's sync tab: find a desktop on the Wi-Fi, pair by code and password, by a pairing link
// or over WebDAV, and sync with the chosen peer. It answers discovery probes while it lives.
class MobileSyncTab : public QWidget {
    Q_OBJECT
public:
    explicit MobileSyncTab(ProviderContainer& container, QWidget* parent = nullptr, MobileSyncOptions options = {});
    ~MobileSyncTab() override;

    MobileSyncTabState& state() { return *state_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    using Text = MobileSyncTabState::Text;

    void render();
    void renderDevices(const MobileSyncStrings& l);
    void renderPeers(const MobileSyncStrings& l);
    QLineEdit* field(QVBoxLayout* into, QWidget* parent, const QString& key, Text label, bool hidden,
                     QString MobileSyncTabState::*value);

    ProviderContainer& container_;
    MobileSyncTabState* state_;
    QLabel* discoveryError_;
    QPushButton* scan_;
    QProgressBar* scanProgress_;
    QLabel* scanError_;
    QLabel* scanEmpty_;
    QVBoxLayout* devicesLayout_;
    QPointer<QWidget> devices_;
    QLabel* qrNotice_;
    QPushButton* pair_;
    QLabel* pairError_;
    QVBoxLayout* peersLayout_;
    QPointer<QWidget> peers_;
    QPushButton* syncNow_;
    QVBoxLayout* statusLayout_;
    QPointer<QWidget> status_;
    QPushButton* webDavPair_;
    QLabel* webDavNotice_;
    QLineEdit* webDavPassword_;
    QLineEdit* webDavPairPassword_;
    // Each text field and the state's copy of its text.
    std::vector<std::pair<QLineEdit*, QString MobileSyncTabState::*>> fields_;
};

} // namespace zp
