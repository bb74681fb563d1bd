#include "apps/desktop/src/features/sync/SyncFailureTexts.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/SyncFailureWords.h"

namespace zp {

// The classification and the words live in core_sync and the string tables; the phone's sync
// tab words the same classes.
QString syncPairErrorText(const AppLocalizations& strings, const std::exception& error) {
    return syncFailureText(strings, classifySyncFailure(error), SyncFailurePlace::syncPage);
}

QString syncPairErrorText(const AppLocalizations& strings, const std::exception_ptr& error) {
    return syncFailureText(strings, classifySyncFailure(error), SyncFailurePlace::syncPage);
}

QString syncChannelFailureText(const AppLocalizations& strings, SyncErrorKind kind) {
    return syncFailureText(strings, classifySyncFailure(SyncChannelException(kind, {})), SyncFailurePlace::webDavCard);
}

QString syncScanFailureNotice(const AppLocalizations& strings, DiscoveryFailureKind kind) {
    return syncFailureText(strings, classifySyncFailure(DiscoveryException(kind, {})), SyncFailurePlace::scan);
}

} // namespace zp
