/*
 * Declares the wording of the WebDAV side of the sync page, with a Chinese and an English class
 * behind one interface. The three classes expand the same name list, so they cannot disagree about
 * which texts exist. Validation problems have names of their own, for example an invalid root, a
 * missing peer code and a missing pairing password, so each can be reported separately.
 */
#pragma once

#include "apps/desktop/src/foundation/l10n/parts/L10nPart.h"

namespace zp {

// Texts of the sync page's WebDAV cards and code dialog; the help dialog's are in the shell part.
#define ZP_SYNC_WEBDAV_L10N_TEXTS(X)  \
    X(syncWebDavServerTitle)          \
    X(syncWebDavDevicesTitle)         \
    X(syncWebDavRootUrl)              \
    X(syncWebDavUser)                 \
    X(syncWebDavPassword)             \
    X(syncWebDavPasswordHint)         \
    X(syncWebDavSave)                 \
    X(syncWebDavTest)                 \
    X(syncWebDavHelp)                 \
    X(syncWebDavPeerCode)             \
    X(syncWebDavScan)                 \
    X(syncWebDavManual)               \
    X(syncWebDavPairPassword)         \
    X(syncWebDavPairPasswordHint)     \
    X(syncWebDavPair)                 \
    X(syncWebDavUse)                  \
    X(syncWebDavRootInvalid)          \
    X(syncWebDavRootQuery)            \
    X(syncWebDavNoPeerCode)           \
    X(syncWebDavNoPairPassword)       \
    X(syncWebDavSaved)                \
    X(syncWebDavSaveFailed)           \
    X(syncWebDavTesting)              \
    X(syncWebDavConnected)            \
    X(syncWebDavNoOtherDevices)       \
    X(syncWebDavPaired)               \
    X(syncWebDavHelpClose)

class SyncWebDavL10n {
public:
    virtual ~SyncWebDavL10n() = default;
    // Removing a name from the list drops it from the interface and both language classes
    // together, and remaining callers then fail to compile.
    ZP_SYNC_WEBDAV_L10N_TEXTS(ZP_L10N_DECLARE)
};

class SyncWebDavZhL10n : public virtual SyncWebDavL10n {
public:
    ZP_SYNC_WEBDAV_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

class SyncWebDavEnL10n : public virtual SyncWebDavL10n {
public:
    ZP_SYNC_WEBDAV_L10N_TEXTS(ZP_L10N_OVERRIDE)
};

} // namespace zp
