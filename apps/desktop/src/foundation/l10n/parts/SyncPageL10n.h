/*
 * Declares the sync page's wording as an interface with one Chinese and one English
 * implementation. A single name list drives all three classes, so a text is added or renamed in
 * one place. Channel failures have separate names by cause, such as unauthorized, timeout and
 * insufficient storage, which lets a caller show a specific reason instead of one general message.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// Texts of the sync page: common cards, LAN cards, their dialogs and failure texts.
#define ZP_SYNC_PAGE_L10N_TEXTS(X) \
    X(syncSubtitle) \
    X(syncLoadingText) \
    X(syncLoadFailed) \
    X(syncOverviewDevice) \
    X(syncOverviewCredential) \
    X(syncCredentialSet) \
    X(syncCredentialNotSet) \
    X(syncOverviewServer) \
    X(syncServerRunning) \
    X(syncServerStopped) \
    X(syncOverviewPeers) \
    X(syncOverviewConflicts) \
    X(syncChannelLan) \
    X(syncChannelWebDav) \
    X(syncThisDeviceTitle) \
    X(syncDeviceIdLabel) \
    X(syncMachineCodeLabel) \
    X(syncMachineCodeMissing) \
    X(syncDeviceNameLabel) \
    X(syncSave) \
    X(syncSaved) \
    X(syncPairedDevicesTitle) \
    X(syncNoPeers) \
    X(syncNeverSynced) \
    X(syncNow) \
    X(syncSyncing) \
    X(syncRemove) \
    X(syncFinished) \
    X(syncApplied) \
    X(syncConflictsWord) \
    X(syncConflictsTitle) \
    X(syncCannotReachPeer) \
    X(syncPairingFailed) \
    X(syncBadMachineCode) \
    X(syncIncorrectPassword) \
    X(syncChannelUnauthorized) \
    X(syncChannelForbidden) \
    X(syncChannelNotFound) \
    X(syncChannelInsufficientStorage) \
    X(syncChannelTimeout) \
    X(syncChannelUnreachable) \
    X(syncChannelProtocol) \
    X(syncScanBindFailed) \
    X(syncScanBroadcastDisabled) \
    X(syncScanSendFailed) \
    X(syncDevicePasswordTitle) \
    X(syncPasswordLabel) \
    X(syncPasswordHint) \
    X(syncPasswordNote) \
    X(syncChangePassword) \
    X(syncSetPassword) \
    X(syncPasswordEmpty) \
    X(syncPasswordSet) \
    X(syncDiscoverTitle) \
    X(syncScanButton) \
    X(syncScanning) \
    X(syncPairDevice) \
    X(syncNoDevicesFound) \
    X(syncScanTimedOut) \
    X(syncScanFailed) \
    X(syncAddressLabel) \
    X(syncPair) \
    X(syncDiscoveryOnly) \
    X(syncPeerMachineCode) \
    X(syncPeerPassword) \
    X(syncCancel) \
    X(syncPaired) \
    X(syncLocalServerTitle) \
    X(syncPortLabel) \
    X(syncStartServer) \
    X(syncStopServer) \
    X(syncPortInUse) \
    X(syncDiscoveryUnavailable) \
    X(syncNeedPasswordForServer) \
    X(syncQrAddressLabel) \
    X(syncShowQr) \
    X(syncQrNeedServer) \
    X(syncNoLanAddress) \
    X(syncQrTitle) \
    X(syncQrValidity) \
    X(syncQrScanHint) \
    X(syncQrWarning) \
    X(syncQrClose)

// The interface has no members with parameters. A variable part, such as a count or a device name,
// therefore has to be combined with these texts by the caller.
class SyncPageL10n {
public:
    // Needed because the language classes are meant to be used, and possibly deleted, through this
    // base type.
    virtual ~SyncPageL10n() = default;
    ZP_SYNC_PAGE_L10N_TEXTS(ZP_L10N_DECLARE)
};

// The virtual base lets this part be combined with others in one class without duplicating the
// SyncPageL10n subobject.
class SyncPageZhL10n : public virtual SyncPageL10n {
public:
    ZP_SYNC_PAGE_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

// Expands the same list as the Chinese class, so both languages offer an identical set of names.
class SyncPageEnL10n : public virtual SyncPageL10n {
public:
    ZP_SYNC_PAGE_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
