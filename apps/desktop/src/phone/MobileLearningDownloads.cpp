/*
 * Fetches a material's handout over http(s), places it under the downloads root and records its
 * path in the repository. A download picks the address, derives the file name, refuses a name
 * recorded by another material, moves the bytes through a part file and writes the record last, so
 * a recorded path stands for a finished transfer. Errors on the way, thrown at once or reported
 * later, end in the returned future. Removal deals with the file first and the record second. The
 * HTTP client supplies both the limits and the object on which the continuations run.
 */
#include "apps/desktop/src/phone/MobileLearningDownloads.h"

#include "apps/desktop/src/foundation/GuardedAction.h"
#include "apps/desktop/src/state/learning/LearningFileFetch.h"
#include "apps/desktop/src/state/learning/LearningFileNames.h"
#include "apps/desktop/src/platform/DesktopOpener.h"
#include "core_data/repositories/LearningRepository.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPromise>

namespace zp {

namespace fs = std::filesystem;

namespace {

// Both helpers go through UTF-16, so names outside the system's narrow character set survive on
// Windows. The text form uses native separators and is what the record stores.
QString textOf(const fs::path& p) { return QDir::toNativeSeparators(QString::fromStdU16String(p.u16string())); }
fs::path pathOf(const QString& text) { return fs::path(text.toStdU16String()); }

// Two spellings of one file compare equal.
fs::path comparable(const fs::path& p) {
    // weakly_canonical also accepts a path whose last parts do not exist yet, which is the case
    // before a first download. If resolving fails, the path is only tidied as text, so "a/../b"
    // becomes "b".
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(p, ec), ec);
    return ec ? p.lexically_normal() : resolved;
}

std::exception_ptr wrapped(std::exception_ptr error) {
    // An error of the right type passes unchanged; wrapping it again would put the class name into
    // its message twice.
    if (thrownAs<MobileLearningDownloadException>(error)) return error;
    return std::make_exception_ptr(MobileLearningDownloadException(thrownText(error)));
}

// The bytes of the fetch function into the part file, then over the final name.
QString writeThroughPart(const QByteArray& bytes, const fs::path& local) {
    // An empty result means success, any other text is the error. The final name is touched only
    // after all bytes are in the part file.
    const fs::path part = partPathOf(local);
    QFile file(QString::fromStdU16String(part.u16string()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return file.errorString();
    // A short write counts as a failure, and the flush brings out errors such as a full disk that
    // buffering would hide until later.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        // Closed before the deletion, since Windows does not delete a file that is held open in
        // this way. The same holds for the close before the replacement below.
        file.close();
        deleteQuietly(part);
        return error;
    }
    file.close();
    const QString error = replaceWithPart(part, local);
    if (!error.isEmpty()) deleteQuietly(part);
    return error;
}

} // namespace

std::optional<QUrl> mobileLearningSourceUri(const LearningMaterialData& material) {
    // The order is the preference: a sourceUrl that is blank, malformed or of another scheme such
    // as ftp does not end the search, it lets source have its turn.
    for (const auto& candidate : {material.sourceUrl, material.source}) {
        const QString text = QString::fromStdString(candidate.value_or("")).trimmed();
        if (text.isEmpty()) continue;
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid()) continue;
        const QString scheme = url.scheme().toLower();
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) continue;
        return url;
    }
    return std::nullopt;
}

MobileLearningHttpClient::MobileLearningHttpClient(QObject* parent) : QObject(parent) {
    options.stallTimeout = std::chrono::seconds(20);
    options.totalTimeout = std::chrono::seconds(120);
    // 16 shifted left by 20 bits is 16,777,216 bytes. The options are public, and download reads
    // them when it starts a transfer.
    options.maxBodyBytes = 16LL << 20;
}

// The repository is held by reference and running downloads keep its address, so it must outlive
// both. The client and the fetch function may each be empty; download has a substitute for either.
MobileLearningDownloadService::MobileLearningDownloadService(fs::path root, LearningRepository& repository,
                                                             std::shared_ptr<MobileLearningHttpClient> http,
                                                             MobileLearningFetch fetch)
    : root_(std::move(root)), repository_(repository), http_(std::move(http)), fetch_(std::move(fetch)) {}

fs::path MobileLearningDownloadService::finalPathFor(const QUrl& url, const std::string& materialId) const {
    // The path follows from the address and the id alone, without a look at the disk. Two
    // materials can arrive at the same name, which is why download asks recordedByAnother. For the
    // id "m7" the second name passed on is "m7.md".
    const QString id = QString::fromStdString(materialId);
    const fs::path folder = root_ / pathOf(sanitizeMobileLearningPathSegment(QStringLiteral("learning"),
                                                                             QStringLiteral("material")));
    return folder / pathOf(sanitizeMobileLearningPathSegment(mobileLearningFileNameFromUri(url, id),
                                                             id + QStringLiteral(".md")));
}

bool MobileLearningDownloadService::recordedByAnother(const fs::path& file, const std::string& materialId) const {
    const fs::path wanted = comparable(file);
    for (const auto& row : repository_.listDownloaded()) {
        // The material's own record is no obstacle, so a handout can be downloaded again over its
        // earlier file.
        if (row.id == materialId) continue;
        const QString path = QString::fromStdString(row.downloadedPath.value_or("")).trimmed();
        if (!path.isEmpty() && comparable(pathOf(path)) == wanted) return true;
    }
    return false;
}

QFuture<LearningMaterialData> MobileLearningDownloadService::download(const LearningMaterialData& material) {
    // Shared because several continuations hold it and any of them may finish it after this
    // function has returned.
    auto promise = std::make_shared<QPromise<LearningMaterialData>>();
    promise->start();
    QFuture<LearningMaterialData> future = promise->future();
    auto fail = [promise](std::exception_ptr error) {
        promise->setException(error);
        promise->finish();
    };
    // Catches what the preparation throws, such as a missing address or a folder that cannot be
    // created, so the caller finds these errors in the future too.
    const std::exception_ptr failure = caught([&] {
        const std::optional<QUrl> url = mobileLearningSourceUri(material);
        if (!url) throw MobileLearningDownloadException(QStringLiteral("no source url"));
        const fs::path local = finalPathFor(*url, material.id);
        fs::create_directories(local.parent_path());
        if (recordedByAnother(local, material.id))
            throw MobileLearningDownloadException(QStringLiteral("file name used by another material"));

        // The continuations below run on this object. Without a client the application object
        // takes its place.
        QObject* context = http_ ? static_cast<QObject*>(http_.get()) : QCoreApplication::instance();
        QFuture<QString> transfer;
        // Both branches yield the same kind of result, an error text that is empty on success, so
        // one continuation serves them both.
        if (fetch_) {
            transfer = fetch_(*url).then(context, [local](const QByteArray& bytes) { return writeThroughPart(bytes, local); });
        } else {
            transfer = fetchFileThroughPart(*url, http_ ? http_->options : MobileLearningHttpClient().options, local,
                                            context, false);
        }
        LearningRepository* repository = &repository_;
        const std::string id = material.id;
        transfer
            .then(context,
                  [promise, fail, repository, id, local](const QString& error) {
                      if (!error.isEmpty()) {
                          fail(std::make_exception_ptr(MobileLearningDownloadException(error)));
                          return;
                      }
                      // The file already has its final name here. An error from the repository is
                      // caught on the spot and passed on as thrown, so it does not reach the
                      // failure handler below, which is meant for the transfer.
                      if (const std::exception_ptr failure = caught([&] {
                              promise->addResult(repository->markDownloaded(id, textOf(local).toStdString()));
                              promise->finish();
                          }))
                          fail(failure);
                  })
            .onFailed(context, [fail, local] {
                // The fetch function failed: nothing may stay behind.
                deleteQuietly(partPathOf(local));
                fail(wrapped(std::current_exception()));
            });
    });
    if (failure) fail(failure);
    return future;
}

void MobileLearningDownloadService::removeDownload(const QString& localPath, const std::string& materialId) {
    const QString trimmed = localPath.trimmed();
    if (!trimmed.isEmpty()) {
        const fs::path file = pathOf(trimmed);
        std::error_code ec;
        // Looks at the entry itself and not at what a link points to. If the status cannot be
        // read, the file counts as missing and only the record is cleared.
        if (fs::exists(fs::symlink_status(file, ec))) {
            // A file outside the root is left on disk and logged, and one that another material
            // records is left too. In both cases this material's record is still cleared.
            if (!DesktopOpener::isInsideFolder(file, root_)) {
                qInfo().noquote() << QStringLiteral("learning.delete.refused=") + trimmed;
            } else if (!recordedByAnother(file, materialId)) {
                fs::remove(file); // a failure stops here and keeps the record
            }
        }
    }
    repository_.clearDownload(materialId);
}

} // namespace zp
