/*
 * Downloads learning materials into category folders and deletes the local copies. The client
 * first looks for a running transfer of the same material; otherwise downloadLearningMaterial
 * checks the address, makes the folder, fetches the file and then records its path in the
 * repository. Errors found before the transfer and those after it reach the caller through the
 * same promise. The client also supplies the transfer limits and, by its lifetime, decides whether
 * a late answer still counts.
 */
#include "apps/desktop/src/state/learning/LearningDownloads.h"

#include "apps/desktop/src/state/learning/LearningFileFetch.h"
#include "apps/desktop/src/state/learning/LearningFileNames.h"
#include "apps/desktop/src/platform/DesktopOpener.h"
#include "core_data/repositories/LearningRepository.h"

#include <QCoreApplication>

#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QPromise>

#include <memory>

namespace zp {

namespace fs = std::filesystem;

namespace {

const QString kUncategorised = QStringLiteral("未分类");

// Going through UTF-16 both ways keeps names such as 未分类 intact whatever the system's 8-bit
// encoding is.
QString textOf(const fs::path& p) { return QDir::toNativeSeparators(QString::fromStdU16String(p.u16string())); }
fs::path pathOf(const QString& text) { return fs::path(text.toStdU16String()); }

void fail(QPromise<QString>& promise, std::exception_ptr error) {
    // The exception has to come before finish, since a finished promise takes no more.
    promise.setException(error);
    promise.finish();
}

} // namespace

bool isLearningDownloadSource(const std::optional<std::string>& sourceUrl) {
    if (!sourceUrl) return false;
    const QString text = QString::fromStdString(*sourceUrl).trimmed();
    if (text.isEmpty()) return false;
    const QString host = QUrl(text).host().toLower();
    // The leading dot limits the match to whole labels: "files.invalid" is refused, "notinvalid"
    // is not. Only the host is judged here; downloadLearningMaterial tests separately whether the
    // address is well formed.
    return host != QLatin1String("invalid") && !host.endsWith(QLatin1String(".invalid"));
}

fs::path learningDownloadPath(const fs::path& root, const std::optional<std::string>& categoryName, const QUrl& url,
                              const std::string& materialId) {
    const QString id = QString::fromStdString(materialId);
    const QString folder = sanitizeMobileLearningPathSegment(
        categoryName ? QString::fromStdString(*categoryName) : kUncategorised, kUncategorised);
    const QString name =
        sanitizeMobileLearningPathSegment(mobileLearningFileNameFromUri(url, id), id + QStringLiteral(".md"));
    return fs::absolute(root) / pathOf(folder) / pathOf(name);
}

LearningDownloadClient::LearningDownloadClient(QObject* parent) : QObject(parent) {
    options.stallTimeout = std::chrono::seconds(20);
    options.totalTimeout = std::chrono::seconds(120);
    options.maxBodyBytes = 16LL << 20;
}

QFuture<QString> LearningDownloadClient::download(const std::optional<std::string>& categoryName,
                                                  const LearningMaterialData& material,
                                                  LearningRepository& repository, const fs::path& root) {
    auto it = inFlight_.find(material.id);
    // The running transfer answers as it was started, so this call's category and root play no
    // part.
    if (it != inFlight_.end()) return it->second;
    QFuture<QString> future = downloadLearningMaterial(categoryName, this, material, repository, root);
    // An address refused at once gives a finished future, which is not stored, so the next call
    // tries afresh.
    if (future.isFinished()) return future;
    inFlight_[material.id] = future;
    const std::string id = material.id;
    // The answer is passed on unchanged; only the entry goes.
    future.then(qApp, [this, self = QPointer(this), id](QFuture<QString>) {
        if (self) inFlight_.erase(id);
    });
    return future;
}

QFuture<QString> downloadLearningMaterial(const std::optional<std::string>& categoryName,
                                          LearningDownloadClient* client, const LearningMaterialData& material,
                                          LearningRepository& repository, const fs::path& root) {
    // Shared because the promise cannot be copied and both the continuation and the outer catch
    // need it.
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> future = promise->future();
    try {
        const QString source = QString::fromStdString(material.sourceUrl.value_or(""));
        if (source.trimmed().isEmpty()) throw LearningDownloadException(QStringLiteral("no source url"));
        const QUrl url(source, QUrl::StrictMode);
        if (!url.isValid()) throw LearningDownloadException(QStringLiteral("bad url: ") + url.errorString());
        if (!isLearningDownloadSource(material.sourceUrl))
            throw LearningDownloadException(QStringLiteral("no source url"));

        const fs::path local = learningDownloadPath(root, categoryName, url, material.id);
        fs::create_directories(local.parent_path());
        // Without a client, a temporary one lends its default limits and the application serves as
        // context.
        HttpGetOptions options = client ? client->options : LearningDownloadClient().options;
        QObject* context = client ? static_cast<QObject*>(client) : QCoreApplication::instance();
        // Only the address is kept, so the repository must outlive the transfer.
        LearningRepository* repo = &repository;
        const std::string id = material.id;
        // A client gone meanwhile leaves the promise unfinished, which cancels it.
        fetchFileThroughPart(url, std::move(options), local, context, true)
            .then(qApp, [alive = QPointer(context), promise, local, repo, id](const QString& error) {
                if (!alive) return;
                try {
                    if (!error.isEmpty()) throw LearningDownloadException(error);
                    // The file is already in place here, so the record never names a copy that has
                    // not arrived. If this throws, the catch passes the error on; otherwise it
                    // would end in the continuation's own future, which nobody reads.
                    repo->markDownloaded(id, textOf(local).toStdString());
                } catch (...) {
                    fail(*promise, std::current_exception());
                    return;
                }
                promise->addResult(textOf(local));
                promise->finish();
            });
    } catch (...) {
        fail(*promise, std::current_exception());
    }
    return future;
}

bool deleteLearningFile(const QString& path, const fs::path& root) {
    std::error_code ec;
    const fs::path file = pathOf(path);
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and goes on to the folder check.
    if (!fs::exists(fs::symlink_status(file, ec))) return true;
    if (!DesktopOpener::isInsideFolder(file, root)) {
        qInfo().noquote() << QStringLiteral("learning.delete.refused=") + path;
        return false;
    }
    return fs::remove(file, ec) && !ec;
}

} // namespace zp
