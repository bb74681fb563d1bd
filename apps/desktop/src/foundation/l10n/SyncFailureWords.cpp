/*
 * Turns a classified sync failure into the text for the place where it is shown. Desktop places
 * get their string directly from one of the helpers or from the table, while phone places first
 * get a pointer to a text method, which syncFailureText then calls on the given table. In each
 * place, failures without a case of their own share one general text.
 */
#include "apps/desktop/src/foundation/l10n/SyncFailureWords.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"

namespace zp {

namespace {

QString syncPageText(const AppLocalizations& l, SyncFailure failure) {
    switch (failure) {
    case SyncFailure::unreachable:
    case SyncFailure::timeout: return l.syncCannotReachPeer();
    case SyncFailure::badMachineCode: return l.syncBadMachineCode();
    case SyncFailure::badPassword: return l.syncIncorrectPassword();
    // A peer that answered with an error, a channel failure, another pairing code, a refused run.
    default: return l.syncPairingFailed();
    }
}

// A local and a server-side timeout read the same, as do the two unreachable classes. A failure
// with no case, such as badPassword, gets the protocol text.
QString webDavCardText(const AppLocalizations& l, SyncFailure failure) {
    switch (failure) {
    case SyncFailure::serverUnauthorized: return l.syncChannelUnauthorized();
    case SyncFailure::serverForbidden: return l.syncChannelForbidden();
    case SyncFailure::serverNotFound: return l.syncChannelNotFound();
    case SyncFailure::serverFull: return l.syncChannelInsufficientStorage();
    case SyncFailure::timeout:
    case SyncFailure::serverTimeout: return l.syncChannelTimeout();
    case SyncFailure::unreachable:
    case SyncFailure::serverUnreachable: return l.syncChannelUnreachable();
    default: return l.syncChannelProtocol();
    }
}

QString scanText(const AppLocalizations& l, SyncFailure failure) {
    switch (failure) {
    case SyncFailure::discoveryBind: return l.syncScanBindFailed();
    case SyncFailure::discoveryBroadcast: return l.syncScanBroadcastDisabled();
    case SyncFailure::discoverySend: return l.syncScanSendFailed();
    default: return l.syncScanFailed();
    }
}

} // namespace

// Returning the method and not its text lets a caller keep the pointer and call it on whichever
// table is current later.
MobileSyncWord mobileSyncFailureWord(SyncFailure failure, SyncFailurePlace place) {
    switch (place) {
    case SyncFailurePlace::phonePairing:
        switch (failure) {
        // The LAN client never got through, or got an error reply: the desktop is as good as away.
        case SyncFailure::unreachable:
        case SyncFailure::timeout:
        case SyncFailure::refused: return &MobileSyncStrings::mobileSyncPairOffline;
        case SyncFailure::badMachineCode: return &MobileSyncStrings::mobileSyncPairBadMachineCode;
        case SyncFailure::badPassword: return &MobileSyncStrings::mobileSyncPairBadPassword;
        case SyncFailure::badVersion: return &MobileSyncStrings::mobileSyncPairBadVersion;
        default: return &MobileSyncStrings::mobileSyncPairFailed;
        }
    case SyncFailurePlace::phoneWebDavPairing:
        switch (failure) {
        case SyncFailure::badMachineCode: return &MobileSyncStrings::mobileSyncPairBadMachineCode;
        case SyncFailure::badPassword: return &MobileSyncStrings::mobileSyncPairBadPassword;
        case SyncFailure::badVersion: return &MobileSyncStrings::mobileSyncPairBadVersion;
        case SyncFailure::pairingRefused: return &MobileSyncStrings::mobileSyncWebDavPairFailed;
        // The general answer here is "offline", where LAN pairing uses "failed": serverFull gives
        // mobileSyncPairOffline in this place but mobileSyncPairFailed in phonePairing.
        default: return &MobileSyncStrings::mobileSyncPairOffline;
        }
    case SyncFailurePlace::phoneScan:
        switch (failure) {
        case SyncFailure::discoveryBind: return &MobileSyncStrings::mobileSyncScanPortInUse;
        case SyncFailure::discoveryBroadcast: return &MobileSyncStrings::mobileSyncScanBroadcastBlocked;
        case SyncFailure::discoverySend: return &MobileSyncStrings::mobileSyncScanSendFailed;
        default: return &MobileSyncStrings::mobileSyncScanFailed;
        }
    default: return nullptr;
    }
}

QString syncFailureText(const AppLocalizations& strings, SyncFailure failure, SyncFailurePlace place) {
    switch (place) {
    case SyncFailurePlace::syncPage: return syncPageText(strings, failure);
    case SyncFailurePlace::webDavCard: return webDavCardText(strings, failure);
    case SyncFailurePlace::webDavPairing:
        // A refusal of the pairing itself reads as on the sync page; the rest is the save that failed.
        switch (failure) {
        case SyncFailure::badMachineCode:
        case SyncFailure::badPassword:
        case SyncFailure::badVersion:
        // badVersion and pairingRefused have no case in syncPageText, so both end as
        // syncPairingFailed; serverUnauthorized does not get this far and reads as the failed
        // save.
        case SyncFailure::pairingRefused: return syncPageText(strings, failure);
        default: return strings.syncWebDavSaveFailed();
        }
    case SyncFailurePlace::scan: return scanText(strings, failure);
    default: break;
    }
    // Only the phone places reach this point, and each of them yields a method for every failure,
    // so word is not null. A new place must get a case in this switch or in mobileSyncFailureWord,
    // because the call below does not test for null.
    const MobileSyncWord word = mobileSyncFailureWord(failure, place);
    return (static_cast<const MobileSyncStrings&>(strings).*word)();
}

} // namespace zp
