/*
 * Hands web addresses and folders to the desktop through a replaceable function, by default
 * QDesktopServices, after checking them.
 */
#include "apps/desktop/src/services/DesktopOpener.h"

#include <QDesktopServices>

#include <system_error>

namespace zp {

DesktopOpener::DesktopOpener(OpenUrlFunction open) : open_(std::move(open)) {
    if (!open_) open_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool DesktopOpener::isOpenableWebAddress(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool DesktopOpener::openWebAddress(const QString& address) const {
    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isOpenableWebAddress(url)) return false;
    return open_(url);
}

bool DesktopOpener::openFolder(const std::filesystem::path& folder) const {
    std::error_code ec;
    // An existing folder is no error here, so ec is tested, not the return value.
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) return false;
    const auto absolute = std::filesystem::absolute(folder, ec);
    if (ec) return false;
    return open_(QUrl::fromLocalFile(QString::fromStdU16String(absolute.u16string())));
}

} // namespace zp
