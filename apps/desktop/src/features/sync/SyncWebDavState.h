#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace zp {

class AppLocalizations;
class ProviderContainer;
class SyncWebDavProbe;

// What the WebDAV part of the sync page takes from the page around it.
struct SyncWebDavContext {
    std::function<std::string()> deviceId;
    // "" while the page has none (a failed load).
    std::function<std::string()> machineCode;
    // The device name field's text, trimmed.
    std::function<QString()> deviceName;
    // False once the page is gone or hidden: results of a wait are then dropped.
    std::function<bool()> shown;
    std::function<void()> reloadPeers;
};

// The WebDAV settings, the devices on the share and pairing through it. The WebDAV password is
// kept only in its field, in the remembered password and in the run's session, never in a table.
class SyncWebDavState : public QObject {
    Q_OBJECT
public:
    using Localizations = std::function<const AppLocalizations&()>;
    SyncWebDavState(ProviderContainer& container, SyncWebDavContext context, Localizations l10n,
                    QObject* parent = nullptr);
    // Closes a probe still under way.
    ~SyncWebDavState() override;

    const QString& rootUrl() const { return rootUrl_; }
    const QString& user() const { return user_; }
    const QString& password() const { return password_; }
    const QString& peerCode() const { return peerCode_; }
    const QString& pairPassword() const { return pairPassword_; }
    // Field edits; they change nothing else and report no change.
    void setRootUrl(const QString& text) { rootUrl_ = text; }
    void setUser(const QString& text) { user_ = text; }
    void setPassword(const QString& text) { password_ = text; }
    void setPeerCode(const QString& text) { peerCode_ = text; }
    void setPairPassword(const QString& text) { pairPassword_ = text; }

    bool busy() const { return busy_; }
    const std::optional<QString>& settingsNotice() const { return settingsNotice_; }
    const std::optional<QString>& testNotice() const { return testNotice_; }
    const std::optional<QString>& scanNotice() const { return scanNotice_; }
    const std::optional<QString>& pairNotice() const { return pairNotice_; }
    const std::vector<QString>& foundCodes() const { return foundCodes_; }
    // The last non-empty WebDAV password a save or a pairing used; memory only.
    const QString& rememberedPassword() const { return remembered_; }
    // A test or scan holds its probe open until the answer came.
    bool probeOpen() const { return probeOpen_; }

    // The page's first load: each field only when its stored value is not empty.
    void fillFromStored(const QString& endpoint, const QString& user);
    // Settings a LAN peer offered while pairing.
    void applyPairedSeed(const QString& endpoint, const QString& user);

    // Records the peer of the code (the field's when none is given) as a key-less WebDAV peer and
    // stores the settings.
    void saveConfig(const std::optional<QString>& code = std::nullopt);
    void testConnection();
    void scanPeers();
    void pickPeer(const QString& code);
    // Asks for a code through the dialogs; a code given saves the settings with it.
    void openCodeDialog(QWidget* context);
    void openHelp(QWidget* context);
    void pair();

Q_SIGNALS:
    void changed();

private:
    // The parsed root field; none, with the notice saying why, when it is refused.
    std::optional<QUrl> rootOr(std::optional<QString>& notice);
    std::shared_ptr<SyncWebDavProbe> newProbe(const QUrl& root);
    // Runs a probe step to its end; the probe is closed whatever happens.
    template <class T, class Step, class Done> void runProbe(const QUrl& root, Step step, Done done);
    QString failureText(const std::exception_ptr& error) const;
    void configureSession(const std::string& rootText, const std::string& user, const QString& password);

    ProviderContainer& container_;
    SyncWebDavContext context_;
    Localizations l10n_;
    QString rootUrl_, user_, password_, peerCode_, pairPassword_;
    QString remembered_;
    bool busy_ = false;
    std::optional<QString> settingsNotice_, testNotice_, scanNotice_, pairNotice_;
    std::vector<QString> foundCodes_;
    std::weak_ptr<SyncWebDavProbe> probe_;
    bool probeOpen_ = false;
    // Cleared first thing on destruction, before a closed probe reports back.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zp
