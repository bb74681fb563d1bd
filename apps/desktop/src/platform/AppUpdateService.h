#pragma once

#include "core_domain/Errors.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace zp {

// Where the phone layout's version manifest lives on the product's web host.
inline constexpr const char* kAppUpdateManifestPath = "/zenplot/version.json";
inline constexpr const char* kAppUpdateVersionPattern = R"(^\d+(\.\d+)*$)";
inline constexpr const char* kAppUpdateSha256Pattern = "^[0-9a-f]{64}$";

class AppUpdateException : public ZenPlotException {
public:
    explicit AppUpdateException(const QString& message)
        : ZenPlotException("AppUpdateException: " + message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One offered package.
struct AppUpdateInfo {
    QString version;
    QString url;                   // normalised form of the parsed address
    std::optional<qint64> bytes;   // positive
    std::optional<QString> sha256; // 64 lower-case hex digits
    std::optional<QString> notes;

    bool operator==(const AppUpdateInfo&) const = default;
};

struct AppUpdateOptions {
    // Opening, the head and the body of the manifest, each.
    std::chrono::milliseconds manifestTimeout{20000};
    // The package may take long, but not stall nor run without end.
    std::chrono::milliseconds downloadStallTimeout{60000};
    std::chrono::milliseconds downloadTotalTimeout{std::chrono::minutes(30)};
    // Cap for a package whose offer names no size.
    qint64 maxPackageBytes = qint64(512) << 20;
    // Empty: "zenplot_updates" under the temporary folder.
    QString cacheDirectory;
};

// Offers and fetches a newer Android package for the phone layout. A package is handed over
// only after its size and SHA-256 matched the offer; it is never opened or run here.
class AppUpdateService {
public:
    using Progress = std::function<void(qint64 received, qint64 total)>;

    AppUpdateService(QString currentVersion, QUrl manifestUrl, AppUpdateOptions options = {});

    // None on any failure.
    QFuture<std::optional<AppUpdateInfo>> checkForUpdate() const;
    // None unless the manifest offers a newer, well-formed package with a digest.
    std::optional<AppUpdateInfo> parseManifest(const QString& text) const;
    // The verified package file; fails with AppUpdateException and leaves no ".part" file.
    QFuture<QString> downloadApk(const AppUpdateInfo& info, Progress onProgress) const;

    QString cacheDirectory() const;

private:
    QString currentVersion_;
    QUrl manifestUrl_;
    AppUpdateOptions options_;
};

// SHA-256 of the file's bytes as 64 lower-case hex digits, read in chunks.
QString appUpdateSha256OfFile(const QString& path);

} // namespace zp
