#pragma once

#include "apps/desktop/src/foundation/ProviderContainer.h"
#include "apps/desktop/src/foundation/dialogs/SyncPairTypes.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace zp {

// The sync screens' forms. Production runs each as a modal dialog; tests script the answers.
class SyncLauncher {
public:
    virtual ~SyncLauncher() = default;
    // The sync page's "Pair a device" form, filled with a discovered device's code and address;
    // none when cancelled.
    virtual std::optional<SyncPairRequest> syncPairDevice(QWidget* context, const QString& machineCode,
                                                          const QString& address) = 0;
    // The pairing QR code of this device's server, until closed.
    virtual void syncPairQr(QWidget* context, const SyncPairQrContent& content) = 0;
    // "WebDAV devices": a peer machine code, trimmed, in the displayed form or with 16 letters and
    // digits; none when cancelled.
    virtual std::optional<QString> webDavMachineCode(QWidget* context, const QString& initial) = 0;
    // How to fill in the WebDAV fields; returns once it is closed.
    virtual void webDavHelp(QWidget* context, ProviderContainer& container) = 0;
};

extern const Provider<std::shared_ptr<SyncLauncher>> syncLauncherProvider;

} // namespace zp
