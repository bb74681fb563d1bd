#pragma once

#include "apps/desktop/src/foundation/l10n/parts/MobileL10n.h"
#include "core_sync/SyncFailure.h"

#include <QString>

namespace zp {

class AppLocalizations;

// Where a sync failure is shown. Every place classifies the failure the same way
// (classifySyncFailure); each words the classes with the texts its screen has always used.
enum class SyncFailurePlace {
    syncPage,           // desktop: pairing, the device password, a sync run
    webDavCard,         // desktop WebDAV cards: a test or a share scan
    webDavPairing,      // desktop WebDAV pairing
    scan,               // desktop LAN scan
    phonePairing,       // phone LAN pairing
    phoneWebDavPairing, // phone WebDAV pairing
    phoneScan,          // phone LAN scan
};

QString syncFailureText(const AppLocalizations& strings, SyncFailure failure, SyncFailurePlace place);
inline QString syncFailureText(const AppLocalizations& strings, const std::exception_ptr& error, SyncFailurePlace place) {
    return syncFailureText(strings, classifySyncFailure(error), place);
}

// The phone's places as a string of its table, so that a notice kept in state follows the
// language. Desktop places answer null.
using MobileSyncWord = QString (MobileSyncStrings::*)() const;
MobileSyncWord mobileSyncFailureWord(SyncFailure failure, SyncFailurePlace place);

} // namespace zp
