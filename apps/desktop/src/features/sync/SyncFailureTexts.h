#pragma once

#include "core_sync/LanDiscovery.h"
#include "core_sync/SyncTransport.h"

#include <QString>

#include <exception>

namespace zp {

class AppLocalizations;

// The user's text for any failure of pairing, of setting the device password or of a sync
// run; never empty. Anything it does not know reads "Pairing failed".
QString syncPairErrorText(const AppLocalizations& strings, const std::exception_ptr& error);
QString syncPairErrorText(const AppLocalizations& strings, const std::exception& error);

// The user's text for a channel failure of the WebDAV transport.
QString syncChannelFailureText(const AppLocalizations& strings, SyncErrorKind kind);

// The scan notice for a discovery failure.
QString syncScanFailureNotice(const AppLocalizations& strings, DiscoveryFailureKind kind);

} // namespace zp
