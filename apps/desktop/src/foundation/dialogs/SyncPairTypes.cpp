/*
 * Checks the pairing form's text in order, code first and then address, and returns either a
 * request or the first error to show.
 */
#include "apps/desktop/src/foundation/dialogs/SyncPairTypes.h"

#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"

#include <QRegularExpression>

namespace zp {

std::variant<SyncPairRequest, QString> evaluatePairDialog(const AppLocalizations& strings, const QString& machineCode,
                                                          const QString& password, const QString& address) {
    const QString code = machineCode.trimmed().toUpper();
    const QString where = address.trimmed();
    if (!matchesMachineCodePattern(code)) return strings.syncBadMachineCode();
    // Splits at the last colon: "nas:8080" gives host "nas" and port 8080, while ":8080" has its
    // colon at 0 and so yields no host.
    const qsizetype colon = where.lastIndexOf(QLatin1Char(':'));
    const QString host = colon > 0 ? where.left(colon) : QString();
    bool numeric = false;
    const int port = colon > 0 ? where.mid(colon + 1).toInt(&numeric) : 0;
    if (host.isEmpty() || !numeric || port < 1 || port > 65535) return strings.syncCannotReachPeer();
    return SyncPairRequest{host, port, code, password};
}

} // namespace zp
