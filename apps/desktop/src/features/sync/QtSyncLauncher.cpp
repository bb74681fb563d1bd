/*
 * Runs the sync dialogs modally for callers that know only the SyncLauncher interface, which
 * syncLauncherProvider supplies. Each form is created, run and deleted within one call, and what
 * the user entered goes back as an optional; the help dialog is handed on to its own function.
 */
#include "apps/desktop/src/features/sync/QtSyncLauncher.h"

#include "apps/desktop/src/features/sync/SyncPairDialog.h"
#include "apps/desktop/src/features/sync/SyncPairQrDialog.h"
#include "apps/desktop/src/features/sync/SyncWebDavCodeDialog.h"
#include "apps/desktop/src/features/sync/SyncWebDavHelpDialog.h"

#include <QPointer>

namespace zp {

const Provider<std::shared_ptr<SyncLauncher>> syncLauncherProvider{"syncLauncherProvider", [](Ref&) {
    return std::shared_ptr<SyncLauncher>(std::make_shared<QtSyncLauncher>());
}};

std::optional<SyncPairRequest> QtSyncLauncher::syncPairDevice(QWidget* context, const QString& machineCode,
                                                       const QString& address) {
    // exec() spins a nested event loop, in which the dialog can be destroyed, for instance along
    // with its parent. The QPointer then turns null: the result is none and the delete below does
    // nothing.
    QPointer<SyncPairDialog> dialog = new SyncPairDialog(context, machineCode, address);
    dialog->exec();
    std::optional<SyncPairRequest> out = dialog ? dialog->request() : std::nullopt;
    delete dialog.data();
    return out;
}

void QtSyncLauncher::syncPairQr(QWidget* context, const SyncPairQrContent& content) {
    QPointer<SyncPairQrDialog> dialog = new SyncPairQrDialog(context, content);
    dialog->exec();
    delete dialog.data();
}

std::optional<QString> QtSyncLauncher::webDavMachineCode(QWidget* context, const QString& initial) {
    QPointer<SyncWebDavCodeDialog> dialog = new SyncWebDavCodeDialog(context, initial);
    dialog->exec();
    // Read before the delete, since the code lives in the dialog.
    std::optional<QString> out = dialog ? dialog->code() : std::nullopt;
    delete dialog.data();
    return out;
}

void QtSyncLauncher::webDavHelp(QWidget* context, ProviderContainer& container) { showSyncWebDavHelpDialog(context, container); }

} // namespace zp
