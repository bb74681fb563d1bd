/*
 * Passes web addresses, folders and documents to the desktop through one replaceable function,
 * after checking them. The open methods answer false when a check or a file system call fails, and
 * otherwise what that function returned.
 */
#include "apps/desktop/src/platform/DesktopOpener.h"

#include <QDesktopServices>

#include <algorithm>
#include <array>
#include <system_error>

namespace zp {

DesktopOpener::DesktopOpener(OpenUrlFunction open) : open_(std::move(open)) {
    if (!open_) open_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool DesktopOpener::isOpenableWebAddress(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool DesktopOpener::openWebAddress(const QString& address) const {
    // Strict parsing rejects malformed text instead of repairing it, hence the trimming
    // beforehand.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isOpenableWebAddress(url)) return false;
    return open_(url);
}

bool DesktopOpener::openFolder(const std::filesystem::path& folder) const {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) return false;
    // A file URL needs an absolute path, and the caller's may be relative.
    const auto absolute = std::filesystem::absolute(folder, ec);
    if (ec) return false;
    return open_(QUrl::fromLocalFile(QString::fromStdU16String(absolute.u16string())));
}

bool DesktopOpener::isInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code ec;
    // weakly_canonical also accepts a path whose last parts do not exist yet.
    const auto root = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    if (ec) return false;
    const auto target = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
    if (ec || target == root) return false;
    // Compares whole path components: for the root /data/notes, /data/notes/a.md uses up the root
    // and lies inside, while /data/notes-old/a.md differs at "notes-old". A plain text prefix
    // would accept both.
    const auto [rootEnd, unused] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return rootEnd == root.end();
}

bool DesktopOpener::openDocument(const std::filesystem::path& file, const std::filesystem::path& folder) const {
    static const std::array<std::u16string, 4> documents = {u".md", u".markdown", u".txt", u".pdf"};
    std::u16string extension = file.extension().u16string();
    // Folds ASCII letters only, so "README.MD" matches ".md" whatever the locale.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; });
    std::error_code ec;
    const bool document = std::find(documents.begin(), documents.end(), extension) != documents.end();
    if (document && isInsideFolder(file, folder) && std::filesystem::is_regular_file(file, ec)) {
        const auto absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(file, ec), ec);
        if (ec) return false;
        // On Windows the desktop services hand the one path to ShellExecuteW.
        return open_(QUrl::fromLocalFile(QString::fromStdU16String(absolute.u16string())));
    }
    return openFolder(file.parent_path());
}

} // namespace zp
