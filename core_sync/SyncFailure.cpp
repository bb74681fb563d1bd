#include "core_sync/SyncFailure.h"

#include "core_sync/LanDiscovery.h"
#include "core_sync/PairingService.h"
#include "core_sync/SyncClient.h"

#include <system_error>

namespace zp {

namespace {

SyncFailure serverFailure(SyncErrorKind kind) {
    switch (kind) {
    case SyncErrorKind::unauthorized: return SyncFailure::serverUnauthorized;
    case SyncErrorKind::forbidden: return SyncFailure::serverForbidden;
    case SyncErrorKind::notFound: return SyncFailure::serverNotFound;
    case SyncErrorKind::insufficientStorage: return SyncFailure::serverFull;
    case SyncErrorKind::timeout: return SyncFailure::serverTimeout;
    case SyncErrorKind::unreachable: return SyncFailure::serverUnreachable;
    case SyncErrorKind::protocol: break;
    }
    return SyncFailure::serverProtocol;
}

} // namespace

SyncFailure classifySyncFailure(const std::exception& error) {
    if (const auto* transport = dynamic_cast<const SyncTransportException*>(&error))
        return transport->status() ? SyncFailure::refused : SyncFailure::unreachable;
    if (dynamic_cast<const SyncTimeoutException*>(&error)) return SyncFailure::timeout;
    if (dynamic_cast<const std::system_error*>(&error)) return SyncFailure::unreachable;
    if (const auto* channel = dynamic_cast<const SyncChannelException*>(&error)) return serverFailure(channel->kind());
    if (const auto* pairing = dynamic_cast<const PairingException*>(&error)) {
        if (pairing->code() == "bad_machine_code") return SyncFailure::badMachineCode;
        if (pairing->code() == "bad_password") return SyncFailure::badPassword;
        if (pairing->code() == "bad_version") return SyncFailure::badVersion;
        return SyncFailure::pairingRefused;
    }
    if (const auto* discovery = dynamic_cast<const DiscoveryException*>(&error)) {
        switch (discovery->kind()) {
        case DiscoveryFailureKind::bindFailed: return SyncFailure::discoveryBind;
        case DiscoveryFailureKind::broadcastDisabled: return SyncFailure::discoveryBroadcast;
        case DiscoveryFailureKind::sendFailed: return SyncFailure::discoverySend;
        }
    }
    return SyncFailure::other;
}

SyncFailure classifySyncFailure(const std::exception_ptr& error) {
    if (!error) return SyncFailure::other;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return classifySyncFailure(e);
    } catch (...) {
    }
    return SyncFailure::other;
}

std::optional<SyncErrorKind> serverKindOf(SyncFailure failure) {
    switch (failure) {
    case SyncFailure::serverUnauthorized: return SyncErrorKind::unauthorized;
    case SyncFailure::serverForbidden: return SyncErrorKind::forbidden;
    case SyncFailure::serverNotFound: return SyncErrorKind::notFound;
    case SyncFailure::serverFull: return SyncErrorKind::insufficientStorage;
    case SyncFailure::serverTimeout: return SyncErrorKind::timeout;
    case SyncFailure::serverUnreachable: return SyncErrorKind::unreachable;
    case SyncFailure::serverProtocol: return SyncErrorKind::protocol;
    default: return std::nullopt;
    }
}

bool isUnreachable(SyncFailure failure) {
    return failure == SyncFailure::unreachable || failure == SyncFailure::timeout;
}

} // namespace zp
