#pragma once

#include "apps/desktop/src/features/sync/SyncRunStatus.h"
#include "core_data/repositories/WebDavConfigStore.h"
#include "apps/desktop/src/foundation/dialogs/SyncPairTypes.h"
#include "core_sync/LanDiscovery.h"
#include "core_sync/PeerStore.h"
#include "core_sync/SyncEngine.h"
#include "core_sync/WebDavSeed.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zp {

class AppLocalizations;
class ProviderContainer;
class SyncServer;
class UiTimer;
class WebDavSession;

enum class SyncChannelView { lan, webDav };

// Where the page's LAN side binds, sends and looks for its own addresses; tests point it all
// at loopback.
struct SyncPageNetwork {
    std::string serverBindAddress = "0.0.0.0";
    DiscoveryNetwork discovery;
    // The usable LAN addresses for the pairing link; empty: the interfaces' own.
    std::function<std::vector<std::string>()> lanAddresses;
};

// What the WebDAV cards hand the page; each may stay empty until those cards are connected.
struct SyncWebDavHooks {
    // The stored or handed-over endpoint and user, each only when not empty.
    std::function<void(const std::string& endpoint, const std::string& user)> fillFields;
    std::function<void()> clearSettingsNotice;
    // The WebDAV password the page remembers from its last save or WebDAV pairing.
    std::function<std::string()> rememberedPassword;
};

// The devices of a scan without this device; the list unchanged when the own id is empty.
std::vector<DiscoveredDevice> withoutSelfDiscovered(const std::vector<DiscoveredDevice>& devices,
                                                    const std::string& ownDeviceId);

// Local "YYYY-MM-DD HH:mm" of a time in ms since the epoch.
QString formatSyncTime(std::int64_t millis);

// One LAN pairing's seed sink: what is stored, topped up from the session, and whether the
// peer handed settings over.
class PairWebDavSeedSink : public WebDavSeedSink {
public:
    PairWebDavSeedSink(std::unique_ptr<WebDavSeedSink> stored, std::shared_ptr<WebDavSession> session)
        : stored_(std::move(stored)), session_(std::move(session)) {}
    std::optional<WebDavSeed> read() override;
    void write(const WebDavSeed& seed) override;
    bool applied() const { return applied_; }

private:
    std::unique_ptr<WebDavSeedSink> stored_;
    std::shared_ptr<WebDavSession> session_;
    bool applied_ = false;
};

// What the sync page shows and does. Every action starts from a button; results that arrive
// after the page is gone are dropped, and going away stops the LAN server and responder.
class SyncPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultServerPort = 41338;
    static constexpr std::chrono::milliseconds scanWindow{4000}, scanLimit{4500};

    using Localizations = std::function<const AppLocalizations&()>;
    SyncPageState(ProviderContainer& container, Localizations l10n, SyncPageNetwork network = {},
                  QObject* parent = nullptr);
    ~SyncPageState() override;

    void setWebDavHooks(SyncWebDavHooks hooks) { webDavHooks_ = std::move(hooks); }
    // What this device offers a LAN peer of its WebDAV settings; none without an endpoint.
    std::optional<WebDavSeed> outgoingWebDavSeed() const;

    void load();
    void reloadPeers();
    void syncPeer(const SyncPeerRow& peer);
    void removePeer(const SyncPeerRow& peer);
    void saveDisplayName();
    void setChannel(SyncChannelView channel);

    void setPassword();
    void scan();
    void openPairDialog(QWidget* context, const std::optional<DiscoveredDevice>& device = std::nullopt);
    void pair(const SyncPairRequest& request, const std::string& peerName = {});
    void toggleServer();
    void startServer();
    void stopServer();
    void openPairQr(QWidget* context);
    void chooseQrAddress(const QString& address);

    // The text inputs, as typed.
    void setDeviceNameField(const QString& text) { deviceNameField_ = text; }
    void setPasswordField(const QString& text) { passwordField_ = text; }
    void setPortField(const QString& text) { portField_ = text; }
    const QString& deviceNameField() const { return deviceNameField_; }
    const QString& passwordField() const { return passwordField_; }
    const QString& portField() const { return portField_; }

    const std::string& deviceId() const { return deviceId_; }
    const std::string& machineCode() const { return machineCode_; }
    bool credentialPresent() const { return credentialPresent_; }
    bool loading() const { return loading_; }
    const std::optional<QString>& loadError() const { return loadError_; }
    const std::vector<SyncPeerRow>& peers() const { return peers_; }
    const std::vector<SyncConflictRow>& conflicts() const { return conflicts_; }
    // A peer's key gives the end of its last run, started here or on the phone's sync tab.
    std::optional<QString> notice(const std::string& key) const;
    const std::string& syncingPeer() const { return runs_.runningPeerId; }
    SyncChannelView channel() const { return channel_; }

    bool serverRunning() const { return serverRunning_; }
    bool serverStarting() const { return serverStarting_; }
    int serverPort() const { return serverPort_; }
    const std::optional<QString>& serverNotice() const { return serverNotice_; }
    bool responderRunning() const;
    const std::optional<QString>& discoveryNotice() const { return discoveryNotice_; }
    bool scanning() const { return scanning_; }
    const std::optional<QString>& scanNotice() const { return scanNotice_; }
    const std::vector<DiscoveredDevice>& discovered() const { return discovered_; }
    const std::optional<QString>& pairNotice() const { return pairNotice_; }
    const std::vector<QString>& lanAddresses() const { return lanAddresses_; }
    const QString& chosenAddress() const { return chosenAddress_; }
    bool qrBusy() const { return qrBusy_; }

Q_SIGNALS:
    void changed();

private:
    void setNotice(const std::string& key, std::optional<QString> text);
    void startDiscovery(int httpPort);
    void stopDiscovery();
    std::string deviceName() const;
    void fillWebDavFields(const std::string& endpoint, const std::string& user);
    SyncResponse answerSync(const SyncRequestWithCaller& request);
    void finishScan(std::optional<QString> notice, std::vector<DiscoveredDevice> found);
    void followShared();

    ProviderContainer& container_;
    Localizations l10n_;
    SyncPageNetwork network_;
    SyncWebDavHooks webDavHooks_;

    std::string deviceId_, machineCode_;
    bool credentialPresent_ = false;
    bool loading_ = true;
    bool followingPeers_ = false;
    std::optional<QString> loadError_;
    std::vector<SyncPeerRow> peers_;
    std::vector<SyncConflictRow> conflicts_;
    std::map<std::string, QString> notices_;
    // The runs as every sync screen sees them, and the stored WebDAV settings last shown.
    SyncRunStatus runs_;
    std::optional<WebDavConfigData> webDavShown_;
    SyncChannelView channel_ = SyncChannelView::lan;
    QString deviceNameField_, passwordField_, portField_ = QStringLiteral("41338");

    std::unique_ptr<SyncServer> server_;
    bool serverRunning_ = false, serverStarting_ = false;
    int serverPort_ = 0;
    std::optional<QString> serverNotice_;
    std::unique_ptr<LanDiscoveryResponder> responder_;
    std::optional<QString> discoveryNotice_;
    bool scanning_ = false;
    int scanRun_ = 0;
    UiTimer* scanTimer_;
    std::optional<QString> scanNotice_;
    std::vector<DiscoveredDevice> discovered_;
    std::optional<QString> pairNotice_;
    std::vector<QString> lanAddresses_;
    QString chosenAddress_;
    bool qrBusy_ = false;
};

} // namespace zp
