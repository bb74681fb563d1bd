/*
 * Turns sync failures into localized text: pairing exceptions by type and code, channel and scan
 * failures by their enum kind. Each function ends in a general text, so a failure it does not
 * recognize still gets a message.
 */
#include "apps/desktop/src/pages/sync/SyncFailureTexts.h"

#include "apps/desktop/src/l10n/AppLocalizations.h"
#include "core_sync/PairingService.h"
#include "core_sync/SyncClient.h"

#include <system_error>

namespace zp {

QString syncPairErrorText(const AppLocalizations& strings, const std::exception& error) {
    // A transport failure that carries a status reads as a failed pairing; one without a status
    // reads as a peer that could not be reached.
    if (const auto* transport = dynamic_cast<const SyncTransportException*>(&error))
        return transport->status() ? strings.syncPairingFailed() : strings.syncCannotReachPeer();
    if (dynamic_cast<const SyncTimeoutException*>(&error) || dynamic_cast<const std::system_error*>(&error))
        return strings.syncCannotReachPeer();
    if (const auto* pairing = dynamic_cast<const PairingException*>(&error)) {
        // Other codes fall through to the general pairing text.
        if (pairing->code() == "bad_machine_code") return strings.syncBadMachineCode();
        if (pairing->code() == "bad_password") return strings.syncIncorrectPassword();
    }
    return strings.syncPairingFailed();
}

QString syncPairErrorText(const AppLocalizations& strings, const std::exception_ptr& error) {
    try {
        // Rethrowing recovers the exception's type for the overload above. A null pointer, or
        // something not derived from std::exception, ends at the general text.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return syncPairErrorText(strings, e);
    } catch (...) {
    }
    return strings.syncPairingFailed();
}

QString syncChannelFailureText(const AppLocalizations& strings, SyncErrorKind kind) {
    switch (kind) {
    case SyncErrorKind::unauthorized: return strings.syncChannelUnauthorized();
    case SyncErrorKind::forbidden: return strings.syncChannelForbidden();
    case SyncErrorKind::notFound: return strings.syncChannelNotFound();
    case SyncErrorKind::insufficientStorage: return strings.syncChannelInsufficientStorage();
    case SyncErrorKind::timeout: return strings.syncChannelTimeout();
    case SyncErrorKind::unreachable: return strings.syncChannelUnreachable();
    // Leaves the switch for the shared return, which also serves a value outside the enum. Without
    // a default label, compilers can warn when a new kind is not handled.
    case SyncErrorKind::protocol: break;
    }
    return strings.syncChannelProtocol();
}

QString syncScanFailureNotice(const AppLocalizations& strings, DiscoveryFailureKind kind) {
    switch (kind) {
    case DiscoveryFailureKind::bindFailed: return strings.syncScanBindFailed();
    case DiscoveryFailureKind::broadcastDisabled: return strings.syncScanBroadcastDisabled();
    case DiscoveryFailureKind::sendFailed: break;
    }
    return strings.syncScanSendFailed();
}

} // namespace zp
