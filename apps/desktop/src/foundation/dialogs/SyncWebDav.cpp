/*
 * Tests machine codes against a fixed pattern and parses WebDAV root addresses, refusing those
 * that cannot serve as a plain folder root.
 */
#include "apps/desktop/src/foundation/dialogs/SyncWebDav.h"

#include <QRegularExpression>

namespace zp {

bool matchesMachineCodePattern(const QString& text) {
    static const QRegularExpression pattern(QString::fromLatin1(kMachineCodePattern));
    return pattern.match(text).hasMatch();
}

std::optional<QUrl> parseWebDavRoot(const QString& text) {
    // Strict mode rejects malformed text that Qt's tolerant default would try to repair.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    if (url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
    if (url.hasQuery() || url.hasFragment()) return std::nullopt;
    return url;
}

bool webDavRootHasQueryOrFragment(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // Repeats the strict parse, so text that is no valid address returns false here.
    return url.isValid() && (url.hasQuery() || url.hasFragment());
}

} // namespace zp
