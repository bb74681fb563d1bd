#pragma once

#include "apps/desktop/src/foundation/dialogs/SyncLauncher.h"

namespace zp {

// The production forms, each a modal dialog over its window, run until it closes.
class QtSyncLauncher : public SyncLauncher {
public:
    std::optional<SyncPairRequest> syncPairDevice(QWidget* context, const QString& machineCode,
                                                  const QString& address) override;
    void syncPairQr(QWidget* context, const SyncPairQrContent& content) override;
    std::optional<QString> webDavMachineCode(QWidget* context, const QString& initial) override;
    void webDavHelp(QWidget* context, ProviderContainer& container) override;
};

} // namespace zp
