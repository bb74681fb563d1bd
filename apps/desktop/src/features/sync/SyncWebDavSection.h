#pragma once

#include "apps/desktop/src/features/sync/SyncWebDavState.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace zp {

class ProviderContainer;
class SectionCard;
class ShellLabel;

// The sync page's two WebDAV cards, "WebDAV server" and "WebDAV devices", over their state.
// The page places both cards (built with it as their parent) and shows them for the WebDAV
// channel; the fields keep what was typed while the cards are hidden.
class SyncWebDavSection : public QObject {
    Q_OBJECT
public:
    SyncWebDavSection(ProviderContainer& container, SyncWebDavContext context, QWidget* parent);
    ~SyncWebDavSection() override;

    QWidget* serverCard() const;
    QWidget* devicesCard() const;
    SyncWebDavState& state() { return *state_; }

    // The page's first load: the stored endpoint and user, each only when not empty.
    void fillFromStored(const QString& endpoint, const QString& user) { state_->fillFromStored(endpoint, user); }
    // After a LAN pairing that handed over WebDAV settings; clears the settings notice.
    void applyPairedSeed(const QString& endpoint, const QString& user) { state_->applyPairedSeed(endpoint, user); }
    // What LAN pairing offers the peer as the WebDAV password ("" when none was used yet).
    QString rememberedPassword() const { return state_->rememberedPassword(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relabel();
    void restyle();
    void render();
    void renderFoundCodes();

    std::unique_ptr<SyncWebDavState> state_;
    // The section owns its cards: they go with it.
    // Plain widget pointers: a card may already be half destroyed when its parent goes first.
    QPointer<QWidget> server_;
    QPointer<QWidget> devices_;
    ShellLabel *rootLabel_, *userLabel_, *passwordLabel_, *passwordHint_;
    QLineEdit *root_, *user_, *password_;
    QAbstractButton *save_, *test_, *help_;
    ShellLabel *settingsNotice_, *testNotice_;
    ShellLabel *peerLabel_, *pairPasswordLabel_, *pairPasswordHint_;
    QLineEdit *peer_, *pairPassword_;
    QAbstractButton *scan_, *manual_, *pair_;
    ShellLabel *pairNotice_, *scanNotice_;
    QWidget* found_;
    QVBoxLayout* foundColumn_;
    std::vector<QString> shownCodes_;
    std::vector<QAbstractButton*> useButtons_;
};

} // namespace zp
